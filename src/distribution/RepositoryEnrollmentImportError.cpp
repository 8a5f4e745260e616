/*
 * Renders each repository enrollment import error as short text: the kind's name, followed by the
 * schema version, the HTTP status, or the actual and maximum sizes for the kinds that carry
 * numbers.
 */
#include "distribution/RepositoryEnrollmentImportError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string RepositoryEnrollmentImportError::description() const {
    switch (kind_) {
    case Kind::unsupportedSchema: return TextualForm("unsupportedSchema").value(TextualForm::integer(first_)).str();
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(first_))
            .labelled("maximum", TextualForm::integer(second_))
            .str();
    case Kind::unexpectedHTTPStatus:
        // The status is read from the first number, the same slot that holds a schema version.
        return TextualForm("unexpectedHTTPStatus").value(TextualForm::integer(first_)).str();
    case Kind::invalidDescriptor: return "invalidDescriptor";
    case Kind::domainsNotNormalized: return "domainsNotNormalized";
    case Kind::fingerprintMismatch: return "fingerprintMismatch";
    case Kind::invalidImportURL: return "invalidImportURL";
    case Kind::networkUnavailable: return "networkUnavailable";
    case Kind::timeout: return "timeout";
    case Kind::downloadFailed: return "downloadFailed";
    }
    // Reached only for a value outside the enumeration, which then reads as invalidDescriptor.
    return "invalidDescriptor";
}

}  // namespace karvel
