#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// The manifest rule or compatibility gate that a manifest broke. Holds no
/// message text: it describes itself by its textual form, e.g. `invalidDomain("")`.
class ManifestValidationError : public Error {
public:
    enum class Kind {
        unsupportedManifestVersion,  // integer: the manifest's manifestVersion
        tooManyLanguages,            // integer: maximum
        invalidLanguage,             // text: the tag as written
        duplicateLanguage,           // text: the tag at its second occurrence
        tooManyDomains,              // integer: maximum
        duplicateDomain,             // text
        invalidDomain,               // text ("" when network has no domain)
        insecureURL,                 // text: the URL's absolute text
        appTooNew,
        invalidIdentifier,
        invalidName,
        invalidDeveloper,
        missingLanguages,
        invalidContentMetadata,
        invalidIntegrityHash,
        invalidResourceHash,
        invalidSigningIdentity,
        incompatibleAPI,
        incompatibleApp,
    };

    static ManifestValidationError unsupportedManifestVersion(std::int64_t version) {
        return ManifestValidationError(Kind::unsupportedManifestVersion, {}, version);
    }
    static ManifestValidationError tooManyLanguages(std::int64_t maximum) {
        return ManifestValidationError(Kind::tooManyLanguages, {}, maximum);
    }
    static ManifestValidationError invalidLanguage(std::string language) {
        return ManifestValidationError(Kind::invalidLanguage, std::move(language));
    }
    static ManifestValidationError duplicateLanguage(std::string language) {
        return ManifestValidationError(Kind::duplicateLanguage, std::move(language));
    }
    static ManifestValidationError tooManyDomains(std::int64_t maximum) {
        return ManifestValidationError(Kind::tooManyDomains, {}, maximum);
    }
    static ManifestValidationError duplicateDomain(std::string domain) {
        return ManifestValidationError(Kind::duplicateDomain, std::move(domain));
    }
    static ManifestValidationError invalidDomain(std::string domain) {
        return ManifestValidationError(Kind::invalidDomain, std::move(domain));
    }
    static ManifestValidationError insecureURL(std::string url) {
        return ManifestValidationError(Kind::insecureURL, std::move(url));
    }
    /// A case without a value.
    explicit ManifestValidationError(Kind kind) : ManifestValidationError(kind, {}) {}

    Kind kind() const noexcept { return kind_; }
    /// The text value of the cases that carry one.
    const std::string& text() const noexcept { return text_; }
    /// The integer value of the cases that carry one.
    std::int64_t number() const noexcept { return number_; }

    std::string description() const override;
    /// Same case and value; texts by canonical equivalence, letter case counting.
    bool operator==(const ManifestValidationError& other) const;

private:
    ManifestValidationError(Kind kind, std::string text, std::int64_t number = 0)
        : kind_(kind), text_(std::move(text)), number_(number) {}

    Kind kind_;
    std::string text_;
    std::int64_t number_;
};

}  // namespace karvel
