#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a build script's `keiyoushi` block could not be read; rendered in its
/// textual form, such as `missingLiteral("lang")`.
class KeiyoushiBuildManifestError : public Error {
public:
    enum class Kind { missingLiteral, missingKeiyoushiBlock, multipleSourceBlocks, invalidVersionCode, invalidBaseURL };

    /// `item` is "source", "name" or "lang".
    static KeiyoushiBuildManifestError missingLiteral(std::string item) {
        return KeiyoushiBuildManifestError(Kind::missingLiteral, std::move(item));
    }
    static KeiyoushiBuildManifestError missingKeiyoushiBlock() { return KeiyoushiBuildManifestError(Kind::missingKeiyoushiBlock); }
    static KeiyoushiBuildManifestError multipleSourceBlocks() { return KeiyoushiBuildManifestError(Kind::multipleSourceBlocks); }
    static KeiyoushiBuildManifestError invalidVersionCode() { return KeiyoushiBuildManifestError(Kind::invalidVersionCode); }
    static KeiyoushiBuildManifestError invalidBaseURL() { return KeiyoushiBuildManifestError(Kind::invalidBaseURL); }

    Kind kind() const noexcept { return kind_; }
    /// The missing item of `missingLiteral`; empty otherwise.
    const std::string& item() const noexcept { return item_; }

    std::string description() const override;
    bool operator==(const KeiyoushiBuildManifestError& other) const {
        return kind_ == other.kind_ && item_ == other.item_;
    }

private:
    explicit KeiyoushiBuildManifestError(Kind kind, std::string item = {}) : kind_(kind), item_(std::move(item)) {}

    Kind kind_;
    std::string item_;
};

}  // namespace karvel
