#pragma once

#include <cstdint>
#include <string>

#include "distribution/PublisherEnrollmentDescriptor.h"
#include "platform/URL.h"

namespace karvel {

/// Checks publisher enrollment descriptors, turns them into JSON and back, and
/// writes and reads publisher enrollment links. Every operation throws
/// `PublisherEnrollmentError`.
class PublisherEnrollmentCodec {
public:
    static constexpr std::int64_t maximumDescriptorBytes = 8'192;
    static constexpr std::int64_t maximumImportURLBytes = 16'384;

    /// Checks the schema version, then the key identifier, then the key.
    PublisherEnrollmentPreview preview(const PublisherEnrollmentDescriptor& descriptor) const;
    /// Pretty JSON, keys sorted, "/" as is; at most 8,192 bytes.
    std::string encode(const PublisherEnrollmentDescriptor& descriptor) const;
    /// Bytes over the limit are refused before they are parsed.
    PublisherEnrollmentPreview decode(std::string_view bytes) const;
    /// orvane://publisher/enroll?payload=<the encoded descriptor as link payload>
    URL importURL(const PublisherEnrollmentDescriptor& descriptor) const;
    PublisherEnrollmentPreview decodeImportURL(const URL& link) const;
};

}  // namespace karvel
