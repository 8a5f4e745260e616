/*
 * Turns a RepositoryIndexError into its textual form. The form's name comes from a switch over
 * every Kind. description() then attaches whatever payload that case carries: an integer, quoted
 * text, a version, a qualified implementation value or a nested validation error.
 */
#include "packaging/RepositoryIndexError.h"

#include "platform/TextualForm.h"

namespace karvel {

namespace {

// Returns the enumerator's own spelling, so the form's name matches the Kind used in code.
std::string_view caseName(RepositoryIndexError::Kind kind) {
    using Kind = RepositoryIndexError::Kind;
    switch (kind) {
    case Kind::unsupportedSchema: return "unsupportedSchema";
    case Kind::tooManyEntries: return "tooManyEntries";
    case Kind::duplicateSourceVersion: return "duplicateSourceVersion";
    case Kind::invalidSourceID: return "invalidSourceID";
    case Kind::insecurePackageURL: return "insecurePackageURL";
    case Kind::invalidPackageDomain: return "invalidPackageDomain";
    case Kind::invalidIntegrityHash: return "invalidIntegrityHash";
    case Kind::missingSigningKeyID: return "missingSigningKeyID";
    case Kind::invalidSigningPublicKey: return "invalidSigningPublicKey";
    case Kind::conflictingSigningPublicKey: return "conflictingSigningPublicKey";
    case Kind::missingSummary: return "missingSummary";
    case Kind::unexpectedSummary: return "unexpectedSummary";
    case Kind::unsupportedExternalImplementation: return "unsupportedExternalImplementation";
    case Kind::invalidSummary: return "invalidSummary";
    }
    // Reached only for a value outside the enumerators; it reuses the last case's name.
    return "invalidSummary";
}

}  // namespace

std::string RepositoryIndexError::description() const {
    TextualForm form(caseName(kind_));
    switch (kind_) {
    case Kind::unsupportedSchema: form.value(TextualForm::integer(number_)); break;
    // Only the limit is shown, because the error does not store the entry count that went over it.
    case Kind::tooManyEntries: form.labelled("maximum", TextualForm::integer(number_)); break;
    case Kind::duplicateSourceVersion:
        // A version describes itself by its plain text.
        form.value(TextualForm::quoted(text_)).value(version_.description());
        break;
    case Kind::unsupportedExternalImplementation:
        form.value(TextualForm::quoted(text_))
            .value(TextualForm::qualified("SourceAPI", "SourceImplementation",
                                          rawValue(implementation_)));
        break;
    case Kind::invalidSummary:
        form.value(TextualForm::quoted(text_));
        // The invalidSummary factory sets a cause, but withText can build an invalidSummary
        // without one; that error shows only the quoted text.
        if (cause_) {
            form.value(TextualForm::qualified("SourceAPI", "ManifestValidationError",
                                              cause_->description()));
        }
        break;
    // Every other case carries only text_, shown quoted. Depending on the case, the text is a
    // source id, a URL or a key id; conflictingSigningPublicKey carries a key id.
    default: form.value(TextualForm::quoted(text_)); break;
    }
    return form.str();
}

}  // namespace karvel
