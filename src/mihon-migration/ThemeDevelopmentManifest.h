#pragma once

#include <set>
#include <string>
#include <vector>

#include "contract/SourceCapability.h"
#include "contract/SourceManifest.h"
#include "platform/URL.h"

namespace karvel::mihon {

/// The facts a development manifest is made of.
struct DevelopmentManifestFacts {
    const std::string& idCandidate;
    const std::string& name;
    const std::string& language;
    const URL& baseURL;
    const std::vector<std::string>& allowedDomains;
    const std::set<SourceCapability>& capabilities;
};

/// The unsigned manifest under which a migrated definition runs in a local live
/// check: a development identifier, an adult rating (nobody has reviewed the
/// content), placeholder hash and signature, and the draft's domains and
/// capabilities. Validated as any manifest the app accepts; throws the validator's
/// `ManifestValidationError`.
SourceManifest developmentManifest(const DevelopmentManifestFacts& facts);

}  // namespace karvel::mihon
