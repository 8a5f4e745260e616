#pragma once

#include <cstdint>
#include <string_view>

#include "distribution/RepositoryEnrollmentDescriptorCodec.h"
#include "networking/HTTPTransport.h"
#include "platform/URL.h"

namespace karvel {

/// Turns what a user offers for enrollment (the bytes of an enrollment file, an
/// "orvane" repository enrollment link, or an https address of the file) into
/// a checked preview. Stores nothing. Every failure is a
/// `RepositoryEnrollmentImportError`.
class RepositoryEnrollmentImporter {
public:
    static constexpr std::int64_t maximumDownloadBytes = 65'536;
    static constexpr double downloadTimeoutSeconds = 15;

    /// `transport` must outlive the importer.
    RepositoryEnrollmentImporter(HTTPTransport& transport, RepositoryEnrollmentDescriptorCodec codec = {})
        : transport_(&transport), codec_(codec) {}

    RepositoryEnrollmentPreview load(std::string_view bytes) const;
    /// A link goes to the codec's link reader; an https address is fetched once,
    /// confined to its own host, and the file it serves is decoded.
    RepositoryEnrollmentPreview load(const URL& url) const;

private:
    HTTPTransport* transport_;
    RepositoryEnrollmentDescriptorCodec codec_;
};

}  // namespace karvel
