/*
 * Holds the manifest facts that a repository index shows for one entry, together with the
 * index-only iconURL and recommended flag. A summary can be built from a manifest, checked against
 * one, compared with another summary, and converted to and from JSON.
 */
#include "packaging/SourceRepositorySummary.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

// Copies each listed manifest field; the id, version, hashes and signing identity are not part of
// a summary.
SourceRepositorySummary::SourceRepositorySummary(const SourceManifest& manifest,
                                                 std::optional<URL> iconURL,
                                                 std::optional<bool> recommended)
    : name(manifest.name),
      developer(manifest.developer),
      apiVersion(manifest.apiVersion),
      minAppVersion(manifest.minAppVersion),
      maxAppVersion(manifest.maxAppVersion),
      languages(manifest.languages),
      content(manifest.content),
      allowedDomains(manifest.allowedDomains),
      capabilities(manifest.capabilities),
      implementation(manifest.implementation),
      homepageURL(manifest.homepageURL),
      sourceURL(manifest.sourceURL),
      universalLink(manifest.universalLink),
      iconURL(std::move(iconURL)),
      recommended(recommended) {}

// Clears the two index-only fields on a copy and compares that copy with a summary built from the
// manifest with both fields unset, so only the fields taken from the manifest decide. Unlike the
// transcript, maxAppVersion takes part here, so a summary that leaves it out matches only a
// manifest that has none.
bool SourceRepositorySummary::matches(const SourceManifest& manifest) const {
    SourceRepositorySummary own = *this;
    own.iconURL.reset();
    own.recommended.reset();
    return own == SourceRepositorySummary(manifest, std::nullopt, std::nullopt);
}

// Texts and lists of texts are compared through sameText and sameTexts, and other fields use their
// own equality. iconURL and recommended count as well, which is why matches clears them first.
bool SourceRepositorySummary::operator==(const SourceRepositorySummary& other) const {
    return sameText(name, other.name) && sameText(developer, other.developer) &&
           apiVersion == other.apiVersion && minAppVersion == other.minAppVersion &&
           maxAppVersion == other.maxAppVersion && sameTexts(languages, other.languages) &&
           content == other.content && sameTexts(allowedDomains, other.allowedDomains) &&
           capabilities == other.capabilities && implementation == other.implementation &&
           homepageURL == other.homepageURL && sourceURL == other.sourceURL &&
           universalLink == other.universalLink && iconURL == other.iconURL &&
           recommended == other.recommended;
}

SourceRepositorySummary SourceRepositorySummary::fromJSON(const JSONField& field) {
    SourceRepositorySummary summary;
    summary.name = field["name"].string();
    summary.developer = field["developer"].string();
    summary.apiVersion = SemanticVersion::fromJSON(field["apiVersion"]);
    summary.minAppVersion = SemanticVersion::fromJSON(field["minAppVersion"]);
    // maxAppVersion, universalLink, iconURL and recommended are optional in JSON; every other
    // member is required.
    if (auto value = field.optional("maxAppVersion")) {
        summary.maxAppVersion = SemanticVersion::fromJSON(*value);
    }
    summary.languages = field["languages"].strings();
    summary.content = SourceContentMetadata::fromJSON(field["content"]);
    summary.allowedDomains = field["allowedDomains"].strings();
    summary.capabilities = decodeSourceCapabilities(field["capabilities"]);
    summary.implementation =
        field["implementation"].enumeration<SourceImplementation>(sourceImplementationFromRaw);
    summary.homepageURL = field["homepageURL"].url();
    summary.sourceURL = field["sourceURL"].url();
    summary.universalLink = field.optional("universalLink", &JSONField::url);
    summary.iconURL = field.optional("iconURL", &JSONField::url);
    if (auto value = field.optional("recommended")) summary.recommended = value->boolean();
    return summary;
}

JSONValue SourceRepositorySummary::toJSON() const {
    JSONValue::Object members;
    // Fifteen members at most: eleven are always written and four are optional. Each optional
    // member is emitted only when set, so an absent value leaves no key instead of a null.
    members.reserve(15);
    members.emplace_back("name", JSONValue(name));
    members.emplace_back("developer", JSONValue(developer));
    members.emplace_back("apiVersion", apiVersion.toJSON());
    members.emplace_back("minAppVersion", minAppVersion.toJSON());
    if (maxAppVersion) members.emplace_back("maxAppVersion", maxAppVersion->toJSON());
    members.emplace_back("languages", encodeTexts(languages));
    members.emplace_back("content", content.toJSON());
    members.emplace_back("allowedDomains", encodeTexts(allowedDomains));
    members.emplace_back("capabilities", encodeSourceCapabilities(capabilities));
    members.emplace_back("implementation", JSONValue(rawValue(implementation)));
    members.emplace_back("homepageURL", JSONValue(homepageURL.text()));
    members.emplace_back("sourceURL", JSONValue(sourceURL.text()));
    if (universalLink) members.emplace_back("universalLink", JSONValue(universalLink->text()));
    if (iconURL) members.emplace_back("iconURL", JSONValue(iconURL->text()));
    // A recommended value of false is still written, because the test is whether the optional
    // holds a value.
    if (recommended) members.emplace_back("recommended", JSONValue(*recommended));
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
