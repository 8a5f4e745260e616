/*
 * Gives manifest validation errors their equality and their textual description. The description
 * starts from the case name and appends the case's value only for cases that carry one: a plain
 * integer, an integer labelled maximum, or a quoted text.
 */
#include "contract/ManifestValidationError.h"

#include "contract/RecordEquality.h"
#include "platform/TextualForm.h"

namespace karvel {

namespace {

// Supplies each case's own name as the head of the description; "unknown" is reached only for a
// value outside the declared cases.
std::string_view caseName(ManifestValidationError::Kind kind) {
    using Kind = ManifestValidationError::Kind;
    switch (kind) {
        case Kind::unsupportedManifestVersion: return "unsupportedManifestVersion";
        case Kind::tooManyLanguages: return "tooManyLanguages";
        case Kind::invalidLanguage: return "invalidLanguage";
        case Kind::duplicateLanguage: return "duplicateLanguage";
        case Kind::tooManyDomains: return "tooManyDomains";
        case Kind::duplicateDomain: return "duplicateDomain";
        case Kind::invalidDomain: return "invalidDomain";
        case Kind::insecureURL: return "insecureURL";
        case Kind::appTooNew: return "appTooNew";
        case Kind::invalidIdentifier: return "invalidIdentifier";
        case Kind::invalidName: return "invalidName";
        case Kind::invalidDeveloper: return "invalidDeveloper";
        case Kind::missingLanguages: return "missingLanguages";
        case Kind::invalidContentMetadata: return "invalidContentMetadata";
        case Kind::invalidIntegrityHash: return "invalidIntegrityHash";
        case Kind::invalidResourceHash: return "invalidResourceHash";
        case Kind::invalidSigningIdentity: return "invalidSigningIdentity";
        case Kind::incompatibleAPI: return "incompatibleAPI";
        case Kind::incompatibleApp: return "incompatibleApp";
    }
    return "unknown";
}

}  // namespace

// Compares all three fields even for cases that do not use them. The factories leave the text
// empty and the number zero when unused, so two errors of the same valueless case always compare
// equal.
bool ManifestValidationError::operator==(const ManifestValidationError& other) const {
    return kind_ == other.kind_ && number_ == other.number_ &&
           sameText(text_, other.text_);
}

std::string ManifestValidationError::description() const {
    TextualForm form(caseName(kind_));
    // For example, tooManyLanguages(32) appends 32 under the label maximum, invalidDomain("")
    // appends an empty quoted text, and appTooNew stays the bare name.
    switch (kind_) {
        case Kind::unsupportedManifestVersion:
            form.value(TextualForm::integer(number_));
            break;
        case Kind::tooManyLanguages:
        case Kind::tooManyDomains:
            form.labelled("maximum", TextualForm::integer(number_));
            break;
        case Kind::invalidLanguage:
        case Kind::duplicateLanguage:
        case Kind::duplicateDomain:
        case Kind::invalidDomain:
        case Kind::insecureURL:
            form.value(TextualForm::quoted(text_));
            break;
        // Valueless cases keep only the case name.
        default:
            break;
    }
    return form.str();
}

}  // namespace karvel
