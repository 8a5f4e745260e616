/*
 * Decodes, encodes and serializes a repository catalogue. encoded() produces the published form by
 * writing toJSON with sorted keys and unescaped slashes, so the key order in the text does not
 * depend on the order in which members were added.
 */
#include "packaging/SourceRepositoryIndex.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"
#include "platform/JSONWriter.h"

namespace karvel {

SourceRepositoryIndex SourceRepositoryIndex::fromJSON(const JSONField& field) {
    SourceRepositoryIndex index;
    index.schemaVersion = field["schemaVersion"].integer();
    index.generatedAt = field["generatedAt"].date(DateCoding::iso8601);
    // Entries keep their JSON order, and the defaulted equality compares them in that order.
    index.entries = field["entries"].list<SourceRepositoryEntry>(
        [](const JSONField& entry) { return SourceRepositoryEntry::fromJSON(entry); });
    return index;
}

JSONValue SourceRepositoryIndex::toJSON() const {
    JSONValue::Array encodedEntries;
    encodedEntries.reserve(entries.size());
    for (const auto& entry : entries) encodedEntries.push_back(entry.toJSON());
    return JSONValue::object({
        {"schemaVersion", JSONValue(schemaVersion)},
        {"generatedAt", encodeDate(generatedAt, DateCoding::iso8601)},
        {"entries", JSONValue(std::move(encodedEntries))},
    });
}

std::string SourceRepositoryIndex::encoded() const {
    return writeJSON(toJSON(), {.sortedKeys = true, .unescapedSlashes = true});
}

}  // namespace karvel
