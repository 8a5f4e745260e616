#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "contract/SemanticVersion.h"
#include "contract/SourceCapability.h"
#include "contract/SourceContentMetadata.h"
#include "contract/SourceImplementation.h"
#include "contract/SourceManifest.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// The catalogue facts of a repository entry: the descriptive part of the
/// package manifest, plus an icon address and a recommendation flag.
struct SourceRepositorySummary {
    std::string name;
    std::string developer;
    SemanticVersion apiVersion{0, 0, 0};
    SemanticVersion minAppVersion{0, 0, 0};
    std::optional<SemanticVersion> maxAppVersion;
    std::vector<std::string> languages;
    SourceContentMetadata content;
    std::vector<std::string> allowedDomains;
    std::set<SourceCapability> capabilities;
    SourceImplementation implementation = SourceImplementation::declarative;
    URL homepageURL;
    URL sourceURL;
    std::optional<URL> universalLink;
    std::optional<URL> iconURL;
    std::optional<bool> recommended;

    SourceRepositorySummary() = default;
    /// The manifest's descriptive fields with the two catalogue-only values.
    SourceRepositorySummary(const SourceManifest& manifest, std::optional<URL> iconURL,
                            std::optional<bool> recommended);

    /// Whether a package manifest says what this summary says; the icon address
    /// and the recommendation never count.
    bool matches(const SourceManifest& manifest) const;

    bool operator==(const SourceRepositorySummary& other) const;

    static SourceRepositorySummary fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
