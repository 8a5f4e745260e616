#include "distribution/RepositoryEnrollmentDescriptorCodec.h"

#include <algorithm>
#include <array>
#include <functional>

#include "distribution/OrvaneLink.h"
#include "distribution/RepositoryEnrollmentImportError.h"
#include "distribution/RepositoryTrustCoordinator.h"
#include "platform/JSONWriter.h"
#include "platform/Text.h"

namespace karvel {

namespace {

constexpr OrvaneLinkKind repositoryLink{
    "repository", "/enroll", static_cast<std::size_t>(RepositoryEnrollmentDescriptorCodec::maximumImportURLBytes)};
constexpr std::array<std::string_view, 1> payloadItem{"payload"};

// The scheme is compared without letter case, so "HTTPS" passes; any user information fails.
bool isAcceptableFeedbackURL(const URL& url) {
    return (text::equalsIgnoringASCIICase(url.scheme(), "https") ||
            text::equalsIgnoringASCIICase(url.scheme(), "mailto")) &&
           !url.userInfo();
}

RepositoryEnrollmentPreview check(const RepositoryEnrollmentDescriptor& descriptor) {
    if (descriptor.schemaVersion != 1)
        throw RepositoryEnrollmentImportError::unsupportedSchema(descriptor.schemaVersion);
    // Tested before the preview, so a bad feedback address is reported as invalidDescriptor
    // whatever else the preview might refuse.
    if (descriptor.feedbackURL && !isAcceptableFeedbackURL(*descriptor.feedbackURL))
        throw RepositoryEnrollmentImportError::invalidDescriptor();
    // The request's domain set would drop repeats and reorder the list, so order and repeats are
    // checked on the descriptor's own list further down.
    RepositoryEnrollmentRequest request{
        .id = descriptor.repositoryID,
        .operatorName = descriptor.operatorName,
        .indexURL = descriptor.indexURL,
        .allowedDomains = {descriptor.allowedDomains.begin(), descriptor.allowedDomains.end()},
        .keyID = descriptor.keyID,
        .publicKey = descriptor.publicKey,
        .feedbackURL = descriptor.feedbackURL,
    };
    std::string fingerprint;
    try {
        // Any refusal by the preview, whatever its type, becomes invalidDescriptor.
        fingerprint = previewRepositoryEnrollment(request).fingerprint;
    } catch (const Error&) {
        throw RepositoryEnrollmentImportError::invalidDescriptor();
    }
    const auto& domains = descriptor.allowedDomains;
    // greater_equal finds the first pair that is not strictly ascending: ["a","b","b"] stops at
    // the repeated "b" and ["b","a"] at "b"; an empty or one-item list passes.
    if (std::adjacent_find(domains.begin(), domains.end(), std::greater_equal<>()) != domains.end())
        throw RepositoryEnrollmentImportError::domainsNotNormalized();
    // A plain string comparison, so an upper-case fingerprint of the right key still mismatches.
    if (descriptor.keyFingerprint != fingerprint) throw RepositoryEnrollmentImportError::fingerprintMismatch();
    // Returns the rebuilt request, with its domains as a set and the feedback address kept.
    return {std::move(request), std::move(fingerprint)};
}

}  // namespace

std::string RepositoryEnrollmentDescriptorCodec::encode(const RepositoryEnrollmentDescriptor& descriptor) const {
    check(descriptor);
    // The size is measured only after the check, on the pretty JSON that is actually returned.
    std::string bytes = writePrettyJSON(descriptor.toJSON());
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size > maximumDescriptorBytes)
        throw RepositoryEnrollmentImportError::dataTooLarge(size, maximumDescriptorBytes);
    return bytes;
}

RepositoryEnrollmentPreview RepositoryEnrollmentDescriptorCodec::decode(std::string_view bytes) const {
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Refused before parsing, so oversized input costs no JSON work.
    if (size > maximumDescriptorBytes)
        throw RepositoryEnrollmentImportError::dataTooLarge(size, maximumDescriptorBytes);
    RepositoryEnrollmentDescriptor descriptor;
    try {
        descriptor = decodeJSON(bytes, RepositoryEnrollmentDescriptor::fromJSON);
    } catch (const Error&) {
        // Any parsing Error, such as a missing key, bad Base64 or a bad URL, becomes
        // invalidDescriptor.
        throw RepositoryEnrollmentImportError::invalidDescriptor();
    }
    return check(descriptor);
}

URL RepositoryEnrollmentDescriptorCodec::importURL(const RepositoryEnrollmentDescriptor& descriptor) const {
    const std::string payload = encodeLinkPayload(encode(descriptor));
    const std::array<std::pair<std::string_view, std::string_view>, 1> items{{{"payload", payload}}};
    auto link = makeOrvaneLink(repositoryLink, items);
    // Only a link text over 131,072 bytes yields nullopt, and it is reported as invalidImportURL,
    // not dataTooLarge.
    if (!link) throw RepositoryEnrollmentImportError::invalidImportURL();
    return *std::move(link);
}

RepositoryEnrollmentPreview RepositoryEnrollmentDescriptorCodec::decodeImportURL(const URL& link) const {
    const auto values = readOrvaneLink(link, repositoryLink, payloadItem);
    if (!values) throw RepositoryEnrollmentImportError::invalidImportURL();
    // front() is safe: exactly one name was asked for, so exactly one value came back.
    const auto bytes = decodeLinkPayload(values->front());
    if (!bytes) throw RepositoryEnrollmentImportError::invalidImportURL();
    return decode(*bytes);
}

}  // namespace karvel
