#pragma once

#include <cstdint>
#include <memory>

#include "contract/SemanticVersion.h"
#include "distribution/PublisherEnrollmentDescriptor.h"
#include "distribution/SourceInstallRequest.h"
#include "networking/HTTPTransport.h"
#include "packaging/ArchivedSourcePackageLoader.h"
#include "packaging/SourcePackage.h"
#include "platform/URL.h"

namespace karvel {

/// Writes and reads install links ("orvane://source/install?url=…&publisher=…"),
/// downloads the package a link names and checks it against the link's
/// publisher alone. Installing the package is the caller's business. Every
/// operation throws `SourcePackageDownloadError`, except that a failed transfer
/// passes the transport's error through.
class SourcePackageDownloader {
public:
    /// The largest package body accepted.
    static constexpr std::int64_t maximumBytes = 8'388'608;
    /// The most UTF-8 bytes of an install link.
    static constexpr std::int64_t maximumInstallLinkBytes = 16'384;

    SourcePackageDownloader(std::shared_ptr<HTTPTransport> transport, ArchivedSourcePackageLoader loader)
        : transport_(std::move(transport)), loader_(std::move(loader)) {}

    /// Whether the URL looks like an install link: scheme "orvane" and host
    /// "source" in any letter case, path exactly "/install". Nothing else is read.
    static bool handles(const URL& url);
    /// The link that installs the package at `packageURL` signed by `publisher`.
    static URL installLink(const URL& packageURL, const PublisherEnrollmentDescriptor& publisher);
    /// The package address is checked before the publisher payload.
    static SourceInstallRequest installRequest(const URL& link);

    /// GETs the package over HTTPS and loads it; it is not yet trusted.
    SourcePackage download(const URL& packageURL) const;
    /// The package must name the publisher's key and developer and verify under
    /// that key alone, with the manifest gates of `appVersion`.
    static void verify(const SourcePackage& package, const SourceInstallRequest& request, SemanticVersion appVersion);

private:
    std::shared_ptr<HTTPTransport> transport_;
    ArchivedSourcePackageLoader loader_;
};

}  // namespace karvel
