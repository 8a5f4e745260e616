/*
 * Builds repository enrollment descriptors, either field by field or from an enrollment request,
 * and maps them to and from JSON. The request constructor runs the trust coordinator's enrollment
 * preview to get the key fingerprint, so building from a bad request throws. The JSON form holds
 * every field; feedbackURL is written only when present.
 */
#include "distribution/RepositoryEnrollmentDescriptor.h"

#include "distribution/RepositoryTrustCoordinator.h"
#include "platform/JSONEncoding.h"

namespace karvel {

RepositoryEnrollmentDescriptor::RepositoryEnrollmentDescriptor(std::int64_t schemaVersion, std::string repositoryID,
                                                               std::string operatorName, URL indexURL,
                                                               std::vector<std::string> allowedDomains,
                                                               std::string keyID, Bytes publicKey,
                                                               std::string keyFingerprint,
                                                               std::optional<URL> feedbackURL)
    : schemaVersion(schemaVersion),
      repositoryID(std::move(repositoryID)),
      operatorName(std::move(operatorName)),
      indexURL(std::move(indexURL)),
      allowedDomains(std::move(allowedDomains)),
      keyID(std::move(keyID)),
      publicKey(std::move(publicKey)),
      keyFingerprint(std::move(keyFingerprint)),
      feedbackURL(std::move(feedbackURL)) {}

// The preview runs in the initializer list after the other copies; if it throws, no descriptor is
// produced.
RepositoryEnrollmentDescriptor::RepositoryEnrollmentDescriptor(const RepositoryEnrollmentRequest& request)
    : repositoryID(request.id),
      operatorName(request.operatorName),
      indexURL(request.indexURL),
      // A set iterates in ascending byte order, which is code point order.
      allowedDomains(request.allowedDomains.begin(), request.allowedDomains.end()),
      keyID(request.keyID),
      publicKey(request.publicKey),
      keyFingerprint(previewRepositoryEnrollment(request).fingerprint) {}

RepositoryEnrollmentDescriptor RepositoryEnrollmentDescriptor::fromJSON(const JSONField& field) {
    RepositoryEnrollmentDescriptor descriptor;
    descriptor.schemaVersion = field["schemaVersion"].integer();
    descriptor.repositoryID = field["repositoryID"].string();
    descriptor.operatorName = field["operatorName"].string();
    descriptor.indexURL = field["indexURL"].url();
    // Kept in file order; decoding neither sorts nor removes repeats, and the codec's check
    // refuses a list that is not strictly ascending.
    descriptor.allowedDomains = field["allowedDomains"].strings();
    descriptor.keyID = field["keyID"].string();
    descriptor.publicKey = field["publicKey"].base64();
    // Taken as written; the codec compares it with the fingerprint computed from publicKey.
    descriptor.keyFingerprint = field["keyFingerprint"].string();
    descriptor.feedbackURL = field.optional("feedbackURL", &JSONField::url);
    return descriptor;
}

JSONValue RepositoryEnrollmentDescriptor::toJSON() const {
    JSONObjectBuilder object({
        {"schemaVersion", JSONValue(schemaVersion)},
        {"repositoryID", JSONValue(repositoryID)},
        {"operatorName", JSONValue(operatorName)},
        {"indexURL", JSONValue(indexURL.text())},
        {"allowedDomains", encodeTexts(allowedDomains)},
        {"keyID", JSONValue(keyID)},
        {"publicKey", JSONValue(base64Encode(publicKey))},
        {"keyFingerprint", JSONValue(keyFingerprint)},
    });
    // An absent feedback address omits the key rather than writing null; fromJSON accepts either
    // form.
    object.setIfPresent("feedbackURL", feedbackURL);
    return std::move(object).build();
}

}  // namespace karvel
