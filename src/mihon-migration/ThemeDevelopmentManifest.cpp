/*
 * Builds the manifest from the caller's facts and the fixed values in file scope, copying each
 * referenced fact into its field. The validator runs only after every field is set, so a draft the
 * app would refuse throws here and no manifest is returned.
 */
#include "mihon-migration/ThemeDevelopmentManifest.h"

#include <string_view>

#include "contract/AppConfiguration.h"

namespace karvel::mihon {

namespace {

// Prepended to the candidate as is: a candidate "en.site" becomes the identifier
// "development.en.site".
constexpr std::string_view identifierPrefix = "development.";
constexpr std::string_view developer = "Local migration health check";
// Under the base URL, where no real source document lives.
constexpr std::string_view sourcePath = ".well-known/tessarine-development-source";
// Fixed for every development manifest, whatever the draft.
constexpr SemanticVersion version{0, 0, 1};
constexpr SemanticVersion apiVersion{1, 0, 0};
constexpr SemanticVersion minimumAppVersion{1, 0, 0};

}  // namespace

SourceManifest developmentManifest(const DevelopmentManifestFacts& facts) {
    SourceManifest manifest;
    manifest.manifestVersion = 1;
    manifest.id = std::string(identifierPrefix) + facts.idCandidate;
    manifest.name = facts.name;
    manifest.developer = developer;
    manifest.version = version;
    manifest.apiVersion = apiVersion;
    manifest.minAppVersion = minimumAppVersion;
    // The site's single language is the only one listed.
    manifest.languages = {facts.language};
    manifest.content.rating = ContentRating::adult;
    manifest.content.minimumAge = 18;
    manifest.content.containsAdultContent = true;
    manifest.allowedDomains = facts.allowedDomains;
    manifest.capabilities = facts.capabilities;
    manifest.implementation = SourceImplementation::declarative;
    manifest.homepageURL = facts.baseURL;
    // Path characters appended to a path always leave a URI reference.
    manifest.sourceURL = facts.baseURL.appendingPath(sourcePath).value();
    manifest.integrityHash = std::string(64, '0');
    manifest.signingIdentity = {"local-development-only", "Ed25519", "unsigned-development-draft"};
    appManifestValidator().validate(manifest);
    return manifest;
}

}  // namespace karvel::mihon
