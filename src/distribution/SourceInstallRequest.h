#pragma once

#include "distribution/PublisherEnrollmentDescriptor.h"
#include "platform/URL.h"

namespace karvel {

/// What an install link asks for: one package address and the publisher whose
/// key must have signed it.
struct SourceInstallRequest {
    URL packageURL;
    PublisherEnrollmentPreview publisher;

    bool operator==(const SourceInstallRequest&) const = default;
};

}  // namespace karvel
