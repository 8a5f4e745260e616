/*
 * Reads, writes and compares SourceManifest. fromJSON checks only the shape of each key and hands
 * nested values to SemanticVersion, SourceContentMetadata, SourceSigningIdentity and the
 * capability decoder. toJSON writes the same keys in the same order and drops the optional ones
 * when they are absent. No rule between fields, such as minimum against maximum app version, is
 * checked here.
 */
#include "contract/SourceManifest.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

bool SourceManifest::operator==(const SourceManifest& other) const {
    // Texts use sameText. Versions, content, capabilities, URLs and the implementation use their
    // own ==, and manifestVersion compares as an integer.
    return manifestVersion == other.manifestVersion && sameText(id, other.id) &&
           sameText(name, other.name) &&
           sameText(developer, other.developer) && version == other.version &&
           apiVersion == other.apiVersion && minAppVersion == other.minAppVersion &&
           maxAppVersion == other.maxAppVersion && sameTexts(languages, other.languages) &&
           content == other.content && sameTexts(allowedDomains, other.allowedDomains) &&
           capabilities == other.capabilities && implementation == other.implementation &&
           homepageURL == other.homepageURL && sourceURL == other.sourceURL &&
           universalLink == other.universalLink &&
           sameText(integrityHash, other.integrityHash) &&
           sameText(iconHash, other.iconHash) &&
           sameText(filtersHash, other.filtersHash) &&
           signingIdentity == other.signingIdentity;
}

SourceManifest SourceManifest::fromJSON(const JSONField& field) {
    SourceManifest manifest;
    // Keys read with field[...] have no fallback. maxAppVersion, universalLink, iconHash and
    // filtersHash are the only optional ones, and each stays nullopt when its key is absent.
    manifest.manifestVersion = field["manifestVersion"].integer();
    manifest.id = field["id"].string();
    manifest.name = field["name"].string();
    manifest.developer = field["developer"].string();
    manifest.version = SemanticVersion::fromJSON(field["version"]);
    manifest.apiVersion = SemanticVersion::fromJSON(field["apiVersion"]);
    manifest.minAppVersion = SemanticVersion::fromJSON(field["minAppVersion"]);
    if (auto value = field.optional("maxAppVersion")) {
        manifest.maxAppVersion = SemanticVersion::fromJSON(*value);
    }
    manifest.languages = field["languages"].strings();
    manifest.content = SourceContentMetadata::fromJSON(field["content"]);
    manifest.allowedDomains = field["allowedDomains"].strings();
    // Stored in a std::set, so a capability listed twice in the JSON becomes one entry.
    manifest.capabilities = decodeSourceCapabilities(field["capabilities"]);
    // The text must match a raw value exactly, letter case counting: "javaScript" maps to
    // javaScript, while "JavaScript" matches no case.
    manifest.implementation =
        field["implementation"].enumeration<SourceImplementation>(sourceImplementationFromRaw);
    manifest.homepageURL = field["homepageURL"].url();
    manifest.sourceURL = field["sourceURL"].url();
    if (auto value = field.optional("universalLink")) manifest.universalLink = value->url();
    manifest.integrityHash = field["integrityHash"].string();
    if (auto value = field.optional("iconHash")) manifest.iconHash = value->string();
    if (auto value = field.optional("filtersHash")) manifest.filtersHash = value->string();
    manifest.signingIdentity = SourceSigningIdentity::fromJSON(field["signingIdentity"]);
    return manifest;
}

JSONValue SourceManifest::toJSON() const {
    JSONValue::Object members;
    // Twenty is the member count when all four optional keys are present, so the appends below
    // never reallocate.
    members.reserve(20);
    members.emplace_back("manifestVersion", JSONValue(manifestVersion));
    members.emplace_back("id", JSONValue(id));
    members.emplace_back("name", JSONValue(name));
    members.emplace_back("developer", JSONValue(developer));
    members.emplace_back("version", version.toJSON());
    members.emplace_back("apiVersion", apiVersion.toJSON());
    members.emplace_back("minAppVersion", minAppVersion.toJSON());
    if (maxAppVersion) members.emplace_back("maxAppVersion", maxAppVersion->toJSON());
    members.emplace_back("languages", encodeTexts(languages));
    members.emplace_back("content", content.toJSON());
    members.emplace_back("allowedDomains", encodeTexts(allowedDomains));
    members.emplace_back("capabilities", encodeSourceCapabilities(capabilities));
    members.emplace_back("implementation", JSONValue(rawValue(implementation)));
    // URLs are written as their text.
    members.emplace_back("homepageURL", JSONValue(homepageURL.text()));
    members.emplace_back("sourceURL", JSONValue(sourceURL.text()));
    if (universalLink) members.emplace_back("universalLink", JSONValue(universalLink->text()));
    members.emplace_back("integrityHash", JSONValue(integrityHash));
    if (iconHash) members.emplace_back("iconHash", JSONValue(*iconHash));
    if (filtersHash) members.emplace_back("filtersHash", JSONValue(*filtersHash));
    members.emplace_back("signingIdentity", signingIdentity.toJSON());
    // Members keep their append order, which follows the read order in fromJSON.
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
