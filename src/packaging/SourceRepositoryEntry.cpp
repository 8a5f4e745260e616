/*
 * Compares, decodes and encodes one repository index entry. Decoding requires every field except
 * signingPublicKey and summary, and encoding writes those two only when they are set, so an entry
 * without them also encodes without them.
 */
#include "packaging/SourceRepositoryEntry.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

// Text fields are compared through sameText, while the version, URL, key bytes, date and summary
// use their own equality.
bool SourceRepositoryEntry::operator==(const SourceRepositoryEntry& other) const {
    return sameText(sourceID, other.sourceID) && version == other.version &&
           packageURL == other.packageURL && sameText(integrityHash, other.integrityHash) &&
           sameText(signingKeyID, other.signingKeyID) && signingPublicKey == other.signingPublicKey &&
           publishedAt == other.publishedAt && summary == other.summary;
}

SourceRepositoryEntry SourceRepositoryEntry::fromJSON(const JSONField& field) {
    SourceRepositoryEntry entry;
    entry.sourceID = field["sourceID"].string();
    entry.version = SemanticVersion::fromJSON(field["version"]);
    entry.packageURL = field["packageURL"].url();
    entry.integrityHash = field["integrityHash"].string();
    entry.signingKeyID = field["signingKeyID"].string();
    // The key is Base64 text in JSON and raw bytes in memory; toJSON encodes it back to Base64.
    if (auto value = field.optional("signingPublicKey")) entry.signingPublicKey = value->base64();
    entry.publishedAt = field["publishedAt"].date(DateCoding::iso8601);
    if (auto value = field.optional("summary")) entry.summary = SourceRepositorySummary::fromJSON(*value);
    return entry;
}

JSONValue SourceRepositoryEntry::toJSON() const {
    JSONValue::Object members;
    // Eight members at most: six are always written and two are optional.
    members.reserve(8);
    members.emplace_back("sourceID", JSONValue(sourceID));
    members.emplace_back("version", version.toJSON());
    members.emplace_back("packageURL", JSONValue(packageURL.text()));
    members.emplace_back("integrityHash", JSONValue(integrityHash));
    members.emplace_back("signingKeyID", JSONValue(signingKeyID));
    if (signingPublicKey) members.emplace_back("signingPublicKey", JSONValue(base64Encode(*signingPublicKey)));
    members.emplace_back("publishedAt", encodeDate(publishedAt, DateCoding::iso8601));
    if (summary) members.emplace_back("summary", summary->toJSON());
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
