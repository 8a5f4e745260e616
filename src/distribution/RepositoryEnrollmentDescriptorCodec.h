#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "distribution/RepositoryEnrollmentDescriptor.h"
#include "distribution/RepositoryEnrollmentRequest.h"
#include "platform/URL.h"

namespace karvel {

/// Checks repository enrollment descriptors, writes and reads enrollment files,
/// and writes and reads repository enrollment links. Every operation throws
/// `RepositoryEnrollmentImportError`.
///
/// The check, in order: schema 1; a feedback address, if any, "https" or
/// "mailto" without user information; the enrollment preview of the described
/// request (any refusal is `invalidDescriptor`); domains listed ascending
/// without repeats; the stated fingerprint equal to the key's, letter case
/// included.
class RepositoryEnrollmentDescriptorCodec {
public:
    static constexpr std::int64_t maximumDescriptorBytes = 65'536;
    static constexpr std::int64_t maximumImportURLBytes = 131'072;

    /// The file's bytes: pretty JSON, keys sorted, "/" as is, no final line feed.
    std::string encode(const RepositoryEnrollmentDescriptor& descriptor) const;
    /// Bytes over the limit are refused before they are parsed.
    RepositoryEnrollmentPreview decode(std::string_view bytes) const;
    /// orvane://repository/enroll?payload=<the encoded descriptor as link payload>
    URL importURL(const RepositoryEnrollmentDescriptor& descriptor) const;
    RepositoryEnrollmentPreview decodeImportURL(const URL& link) const;
};

}  // namespace karvel
