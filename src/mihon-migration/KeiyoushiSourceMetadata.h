#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// The source an extension's build script declares in its `keiyoushi` block.
struct KeiyoushiSourceMetadata {
    std::string name;
    /// The `lang` literal as written.
    std::string language;
    URL baseURL;
    /// The case name written after `ContentWarning.`.
    std::optional<std::string> contentWarning;
    /// 0 or more.
    std::optional<std::int64_t> versionCode;

    bool operator==(const KeiyoushiSourceMetadata&) const = default;

    static KeiyoushiSourceMetadata fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
