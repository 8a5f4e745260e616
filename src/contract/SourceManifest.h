#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/SemanticVersion.h"
#include "contract/SourceCapability.h"
#include "contract/SourceContentMetadata.h"
#include "contract/SourceImplementation.h"
#include "contract/SourceSigningIdentity.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// The document that describes one source: identity, versions, languages,
/// content, reachable domains, capabilities, payload kind, links, package hashes
/// and signing identity. Reading checks shape only; `ManifestValidator` holds the rules.
struct SourceManifest {
    std::int64_t manifestVersion = 0;
    std::string id;
    std::string name;
    std::string developer;
    SemanticVersion version{0, 0, 0};
    SemanticVersion apiVersion{0, 0, 0};
    SemanticVersion minAppVersion{0, 0, 0};
    std::optional<SemanticVersion> maxAppVersion;
    std::vector<std::string> languages;
    SourceContentMetadata content;
    std::vector<std::string> allowedDomains;
    /// Ordered by declaration, which is also the order they are written in.
    std::set<SourceCapability> capabilities;
    SourceImplementation implementation = SourceImplementation::native;
    URL homepageURL;
    URL sourceURL;
    std::optional<URL> universalLink;
    std::string integrityHash;
    std::optional<std::string> iconHash;
    std::optional<std::string> filtersHash;
    SourceSigningIdentity signingIdentity;

    /// All twenty fields equal; texts by canonical equivalence, URLs by their text.
    bool operator==(const SourceManifest& other) const;

    static SourceManifest fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
