/*
 * Reads and writes content metadata. fromJSON requires "rating" and "containsAdultContent", reads
 * "minimumAge" when present, and builds the descriptors from the first sixteen entries only.
 * toJSON omits "minimumAge" when it is absent and "descriptors" when the list is empty.
 */
#include "contract/SourceContentMetadata.h"

#include "platform/JSONDecoding.h"

#include <algorithm>

namespace karvel {

namespace {
// Only this many "descriptors" entries are looked at; the rest are ignored.
constexpr std::size_t maximumDescriptorEntries = 16;
}  // namespace

SourceContentMetadata SourceContentMetadata::fromJSON(const JSONField& field) {
    SourceContentMetadata metadata;
    metadata.rating = field["rating"].enumeration<ContentRating>(contentRatingFromRaw);
    if (auto age = field.optional("minimumAge")) metadata.minimumAge = age->integer();
    metadata.containsAdultContent = field["containsAdultContent"].boolean();
    if (auto descriptors = field.optional("descriptors")) {
        // Every entry must be a string, even those past the ones that count.
        const auto names = descriptors->strings();
        const auto counted = std::min(names.size(), maximumDescriptorEntries);
        // With 20 names, only indexes 0 to 15 are examined, so a known descriptor at index 17 is
        // dropped.
        for (std::size_t i = 0; i < counted; ++i) {
            const auto descriptor = contentDescriptorFromRaw(names[i]);
            // Unknown names are skipped silently instead of failing the field.
            if (!descriptor) continue;
            // A linear search over at most sixteen kept entries; a repeat keeps the position where
            // it was first seen.
            if (std::find(metadata.descriptors.begin(), metadata.descriptors.end(), *descriptor) !=
                metadata.descriptors.end()) {
                continue;
            }
            metadata.descriptors.push_back(*descriptor);
        }
    }
    return metadata;
}

JSONValue SourceContentMetadata::toJSON() const {
    JSONValue::Object members;
    members.emplace_back("rating", JSONValue(rawValue(rating)));
    if (minimumAge) members.emplace_back("minimumAge", JSONValue(*minimumAge));
    members.emplace_back("containsAdultContent", JSONValue(containsAdultContent));
    // An empty list is not written, and decoding the output gives an empty list again, so the
    // round trip holds.
    if (!descriptors.empty()) {
        JSONValue::Array names;
        names.reserve(descriptors.size());
        for (auto descriptor : descriptors) names.emplace_back(rawValue(descriptor));
        members.emplace_back("descriptors", JSONValue(std::move(names)));
    }
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
