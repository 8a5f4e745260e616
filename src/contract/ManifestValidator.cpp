/*
 * Checks a source manifest first against its field rules and then against the running app's
 * contract and app versions. validateStructure walks the fields in a fixed order and throws at the
 * first broken rule, so the reported error depends on that order. validate runs the structure
 * check first and only then applies the version gates. Per-field rules live in small helper
 * predicates, and each regular expression is compiled lazily once per thread.
 */
#include "contract/ManifestValidator.h"

#include "contract/KeyIdentifierPattern.h"
#include "contract/SourceDomainPolicy.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using Kind = ManifestValidationError::Kind;

// Compiled once per thread: the validator may be called from any thread, and a
// compiled expression is not shared across threads.
const Regex& identifierPattern() {
    // Lowercase letter-and-digit runs joined by single dots or hyphens; "a.b-c" passes, while
    // "a..b" and "A" fail.
    thread_local const Regex pattern("^[a-z0-9]+(?:[.-][a-z0-9]+)*$");
    return pattern;
}
const Regex& languagePattern() {
    // A two- or three-letter lowercase primary tag with optional hyphenated subtags of 2 to 8
    // letters or digits, such as "en" or "pt-BR".
    thread_local const Regex pattern("^[a-z]{2,3}(?:-[A-Za-z0-9]{2,8})*$");
    return pattern;
}
const Regex& hashPattern() {
    // Exactly 64 hexadecimal digits, in either letter case.
    thread_local const Regex pattern("^[a-fA-F0-9]{64}$");
    return pattern;
}
const Regex& algorithmPattern() {
    // Same shape as a key identifier, but at most 64 characters in total.
    thread_local const Regex pattern("^[a-zA-Z0-9][a-zA-Z0-9._-]{0,63}$");
    return pattern;
}

bool hasLineBreakOrNul(std::string_view text) {
    // The explicit length of 3 keeps the NUL character inside the set; a plain string literal
    // would end at it.
    return text.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos;
}

/// Names and developers: already trimmed, not empty, within the limit, one line.
bool isDisplayText(std::string_view text) {
    // Trimming must not shorten the text, so leading or trailing whitespace fails instead of being
    // stripped. The size limit counts bytes, not characters.
    return !text.empty() && text.size() <= ManifestValidator::maximumDisplayTextBytes &&
           text::trimView(text).size() == text.size() && !hasLineBreakOrNul(text);
}

// An unknown rating always fails, and an age, when given, must be between 0 and 18. An adult
// rating requires an age of exactly 18 and the adult flag set; every other rating requires the
// flag to be clear.
bool isValidContent(const SourceContentMetadata& content) {
    if (content.rating == ContentRating::unknown) return false;
    if (content.minimumAge &&
        (*content.minimumAge < 0 || *content.minimumAge > ManifestValidator::maximumMinimumAge)) {
        return false;
    }
    if (content.rating == ContentRating::adult) {
        // An absent age never equals 18, so adult content must state its minimum age.
        return content.minimumAge == ManifestValidator::maximumMinimumAge &&
               content.containsAdultContent;
    }
    return !content.containsAdultContent;
}

bool isSecureURL(const URL& url) {
    // The checks run in order: at most 4096 bytes, absolute, an https scheme in any letter case, a
    // host the domain policy accepts once lower-cased, and no user information.
    if (url.text().size() > ManifestValidator::maximumURLBytes) return false;
    if (!url.isAbsolute()) return false;
    if (text::lowercase(url.scheme()) != "https") return false;
    if (!url.host()) return false;
    if (!SourceDomainPolicy::isValidDeclaredDomain(text::lowercase(*url.host()))) return false;
    // Any user information counts: a user name, with or without a password.
    return !url.userInfo().has_value();
}

void checkURL(const URL& url) {
    // The error carries the URL's text so the offending field can be identified.
    if (!isSecureURL(url)) throw ManifestValidationError::insecureURL(url.text());
}

bool isValidSigningIdentity(const SourceSigningIdentity& identity) {
    if (!matchesKeyIdentifierPattern(identity.keyID)) return false;
    if (!algorithmPattern().matches(identity.algorithm)) return false;
    const auto& signature = identity.signature;
    return !signature.empty() && signature.size() <= ManifestValidator::maximumSignatureBytes &&
           !hasLineBreakOrNul(signature);
}

}  // namespace

void ManifestValidator::validateStructure(const SourceManifest& manifest) const {
    // Each check below throws immediately, so a manifest that breaks several rules reports only
    // the first one in this order.
    if (!supportedManifestVersions.contains(manifest.manifestVersion)) {
        throw ManifestValidationError::unsupportedManifestVersion(manifest.manifestVersion);
    }

    if (manifest.id.size() > maximumIdentifierBytes || !identifierPattern().matches(manifest.id)) {
        throw ManifestValidationError(Kind::invalidIdentifier);
    }
    if (!isDisplayText(manifest.name)) throw ManifestValidationError(Kind::invalidName);
    if (!isDisplayText(manifest.developer)) throw ManifestValidationError(Kind::invalidDeveloper);

    const auto& languages = manifest.languages;
    if (languages.empty()) throw ManifestValidationError(Kind::missingLanguages);
    if (languages.size() > maximumLanguages) {
        throw ManifestValidationError::tooManyLanguages(maximumLanguages);
    }
    // Languages are compared lower-cased, so "pt-BR" and "pt-br" clash. The error names the later
    // tag as written, and the quadratic scan is bounded by the 32-language limit checked above.
    std::vector<std::string> seenLanguages;
    seenLanguages.reserve(languages.size());
    for (const auto& language : languages) {
        if (language.size() > maximumLanguageBytes || !languagePattern().matches(language)) {
            throw ManifestValidationError::invalidLanguage(language);
        }
        auto lowered = text::lowercase(language);
        for (const auto& seen : seenLanguages) {
            if (seen == lowered) throw ManifestValidationError::duplicateLanguage(language);
        }
        seenLanguages.push_back(std::move(lowered));
    }

    const auto& domains = manifest.allowedDomains;
    if (domains.size() > maximumDomains) throw ManifestValidationError::tooManyDomains(maximumDomains);
    // Domains are compared exactly as written, unlike languages. Each domain is checked only
    // against earlier ones, so a duplicate is reported at its second occurrence.
    for (std::size_t i = 0; i < domains.size(); ++i) {
        if (!SourceDomainPolicy::isValidDeclaredDomain(domains[i])) {
            throw ManifestValidationError::invalidDomain(domains[i]);
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (domains[j] == domains[i]) throw ManifestValidationError::duplicateDomain(domains[i]);
        }
    }
    // A source with the network capability must declare at least one domain; a source with none is
    // reported as invalidDomain with empty text.
    if (manifest.capabilities.count(SourceCapability::network) != 0 && domains.empty()) {
        throw ManifestValidationError::invalidDomain("");
    }

    if (!isValidContent(manifest.content)) {
        throw ManifestValidationError(Kind::invalidContentMetadata);
    }

    checkURL(manifest.homepageURL);
    checkURL(manifest.sourceURL);
    if (manifest.universalLink) checkURL(*manifest.universalLink);

    // A search, not a whole match: one final line terminator after the digits passes.
    if (!hashPattern().search(manifest.integrityHash)) {
        throw ManifestValidationError(Kind::invalidIntegrityHash);
    }
    // Optional resource hashes are checked only when present, and the icon and filters hashes
    // report the same case.
    if (manifest.iconHash && !hashPattern().search(*manifest.iconHash)) {
        throw ManifestValidationError(Kind::invalidResourceHash);
    }
    if (manifest.filtersHash && !hashPattern().search(*manifest.filtersHash)) {
        throw ManifestValidationError(Kind::invalidResourceHash);
    }

    if (!isValidSigningIdentity(manifest.signingIdentity)) {
        throw ManifestValidationError(Kind::invalidSigningIdentity);
    }
}

void ManifestValidator::validate(const SourceManifest& manifest) const {
    validateStructure(manifest);

    const auto& api = manifest.apiVersion;
    // The major version must match exactly, and minor.patch must not exceed the supported one. For
    // example, a supported 2.3.1 accepts 2.3.0 and 2.1.9 but rejects 2.4.0 and 3.0.0; zeroing the
    // major leaves only minor and patch to compare.
    if (api.major != supportedAPIVersion.major ||
        SemanticVersion(0, api.minor, api.patch) >
            SemanticVersion(0, supportedAPIVersion.minor, supportedAPIVersion.patch)) {
        throw ManifestValidationError(Kind::incompatibleAPI);
    }
    // The minimum app version is always checked, and the maximum only when given; an app equal to
    // either bound passes.
    if (appVersion < manifest.minAppVersion) throw ManifestValidationError(Kind::incompatibleApp);
    if (manifest.maxAppVersion && appVersion > *manifest.maxAppVersion) {
        throw ManifestValidationError(Kind::appTooNew);
    }
}

}  // namespace karvel
