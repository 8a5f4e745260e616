#include "distribution/PublisherEnrollmentCodec.h"

#include <array>

#include "distribution/OrvaneLink.h"
#include "distribution/PublisherEnrollmentError.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/JSONWriter.h"

namespace karvel {

namespace {

// readOrvaneLink matches this host and path exactly; the byte limit is the class's URL limit.
constexpr OrvaneLinkKind publisherLink{"publisher", "/enroll",
                                       static_cast<std::size_t>(PublisherEnrollmentCodec::maximumImportURLBytes)};
// The single query item a publisher link must carry.
constexpr std::array<std::string_view, 1> payloadItem{"payload"};

}  // namespace

PublisherEnrollmentPreview PublisherEnrollmentCodec::preview(const PublisherEnrollmentDescriptor& descriptor) const {
    if (descriptor.schemaVersion != 1) throw PublisherEnrollmentError::unsupportedSchema(descriptor.schemaVersion);
    // A publisher's key is the key its packages are signed with.
    if (!TrustedSigningKeyPolicy::isValidKeyID(descriptor.keyID)) throw PublisherEnrollmentError::invalidKeyID();
    if (!TrustedSigningKeyPolicy::isValidPublicKey(descriptor.publicKey))
        throw PublisherEnrollmentError::invalidPublicKey();
    // The fingerprint is the SHA-256 hex digest of the raw key bytes, not of their Base64 text.
    return {descriptor, sha256Hex(descriptor.publicKey)};
}

std::string PublisherEnrollmentCodec::encode(const PublisherEnrollmentDescriptor& descriptor) const {
    // Called only for its throws; the returned preview is discarded.
    preview(descriptor);
    std::string bytes = writePrettyJSON(descriptor.toJSON());
    const auto size = static_cast<std::int64_t>(bytes.size());
    // The size is measured on the written JSON, so a descriptor that passes every check can still
    // be refused, for example when its developer name is very long.
    if (size > maximumDescriptorBytes) throw PublisherEnrollmentError::dataTooLarge(size, maximumDescriptorBytes);
    return bytes;
}

PublisherEnrollmentPreview PublisherEnrollmentCodec::decode(std::string_view bytes) const {
    const auto size = static_cast<std::int64_t>(bytes.size());
    // Refused before parsing, so oversized input costs no JSON work.
    if (size > maximumDescriptorBytes) throw PublisherEnrollmentError::dataTooLarge(size, maximumDescriptorBytes);
    PublisherEnrollmentDescriptor descriptor;
    try {
        // Any Error from parsing, such as a missing key or bad Base64, becomes invalidDescriptor;
        // errors from preview below keep their own kind.
        descriptor = decodeJSON(bytes, PublisherEnrollmentDescriptor::fromJSON);
    } catch (const Error&) {
        throw PublisherEnrollmentError::invalidDescriptor();
    }
    return preview(descriptor);
}

URL PublisherEnrollmentCodec::importURL(const PublisherEnrollmentDescriptor& descriptor) const {
    const std::string payload = encodeLinkPayload(encode(descriptor));
    const std::array<std::pair<std::string_view, std::string_view>, 1> items{{{"payload", payload}}};
    auto link = makeOrvaneLink(publisherLink, items);
    // Only a link text over 16,384 bytes yields nullopt, and it is reported as invalidImportURL,
    // not dataTooLarge.
    if (!link) throw PublisherEnrollmentError::invalidImportURL();
    return *std::move(link);
}

PublisherEnrollmentPreview PublisherEnrollmentCodec::decodeImportURL(const URL& link) const {
    const auto values = readOrvaneLink(link, publisherLink, payloadItem);
    if (!values) throw PublisherEnrollmentError::invalidImportURL();
    // front() is safe: exactly one name was asked for, so exactly one value came back.
    const auto bytes = decodeLinkPayload(values->front());
    if (!bytes) throw PublisherEnrollmentError::invalidImportURL();
    return decode(*bytes);
}

}  // namespace karvel
