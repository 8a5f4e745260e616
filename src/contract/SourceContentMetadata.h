#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "contract/ContentDescriptor.h"
#include "contract/ContentRating.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A source's age rating and content description.
struct SourceContentMetadata {
    ContentRating rating = ContentRating::unknown;
    /// Minimum reader age in years.
    std::optional<std::int64_t> minimumAge;
    bool containsAdultContent = false;
    /// Content warnings, each at most once, in the publisher's order.
    std::vector<ContentDescriptor> descriptors;

    bool isExplicit() const noexcept {
        return rating == ContentRating::adult || containsAdultContent;
    }

    bool operator==(const SourceContentMetadata&) const = default;

    /// "descriptors" is read leniently: absent or null is empty, only the first 16
    /// entries count, unknown names and repeats are dropped.
    static SourceContentMetadata fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
