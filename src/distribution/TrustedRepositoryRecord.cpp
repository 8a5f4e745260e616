/*
 * Converts one enrolled repository record to and from JSON, and into the signed repository
 * configuration that the registry validates. Decoding reads each field under the same key name
 * that encoding writes, with the dates in ISO 8601 form in both directions.
 */
#include "distribution/TrustedRepositoryRecord.h"

#include "platform/JSONEncoding.h"

namespace karvel {

SourceRepositoryConfiguration TrustedRepositoryRecord::configuration() const {
    // The allowed domains are copied into the configuration's own container; only the key
    // identifier is passed on as signing information, not the fingerprint or operator name.
    return {id, indexURL, {allowedDomains.begin(), allowedDomains.end()},
            SourceRepositoryConfiguration::Signed{keyID}};
}

TrustedRepositoryRecord TrustedRepositoryRecord::fromJSON(const JSONField& field) {
    TrustedRepositoryRecord record;
    record.id = field["id"].string();
    record.operatorName = field["operatorName"].string();
    record.indexURL = field["indexURL"].url();
    record.allowedDomains = field["allowedDomains"].strings();
    record.keyID = field["keyID"].string();
    record.keyFingerprint = field["keyFingerprint"].string();
    record.enrolledAt = field["enrolledAt"].date(DateCoding::iso8601);
    record.feedbackURL = field.optional("feedbackURL", &JSONField::url);
    return record;
}

JSONValue TrustedRepositoryRecord::toJSON() const {
    JSONObjectBuilder object({
        {"id", JSONValue(id)},
        {"operatorName", JSONValue(operatorName)},
        {"indexURL", JSONValue(indexURL.text())},
        {"allowedDomains", encodeTexts(allowedDomains)},
        {"keyID", JSONValue(keyID)},
        {"keyFingerprint", JSONValue(keyFingerprint)},
        {"enrolledAt", encodeDate(enrolledAt, DateCoding::iso8601)},
    });
    // Written only when set, to match the optional read in fromJSON, so a record without a
    // feedback address has no such key in the file.
    object.setIfPresent("feedbackURL", feedbackURL);
    return std::move(object).build();
}

}  // namespace karvel
