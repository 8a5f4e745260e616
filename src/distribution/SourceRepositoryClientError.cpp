/*
 * Renders each error kind as its name, with the host, the status, or the actual and maximum sizes
 * attached for the three kinds that carry them.
 */
#include "distribution/SourceRepositoryClientError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceRepositoryClientError::description() const {
    switch (kind_) {
    case Kind::domainNotAllowed: return TextualForm("domainNotAllowed").value(TextualForm::quoted(host_)).str();
    case Kind::unexpectedHTTPStatus:
        return TextualForm("unexpectedHTTPStatus").value(TextualForm::integer(first_)).str();
    case Kind::responseTooLarge:
        return TextualForm("responseTooLarge")
            .labelled("actual", TextualForm::integer(first_))
            .labelled("maximum", TextualForm::integer(second_))
            .str();
    case Kind::invalidConfiguration: return "invalidConfiguration";
    case Kind::invalidIndex: return "invalidIndex";
    case Kind::packageIdentityMismatch: return "packageIdentityMismatch";
    case Kind::packageVersionMismatch: return "packageVersionMismatch";
    case Kind::packageHashMismatch: return "packageHashMismatch";
    case Kind::packageSigningKeyMismatch: return "packageSigningKeyMismatch";
    case Kind::packageSummaryMismatch: return "packageSummaryMismatch";
    case Kind::payloadIntegrityMismatch: return "payloadIntegrityMismatch";
    }
    // Reached only for a value outside the named kinds, which gets the invalidConfiguration text.
    return "invalidConfiguration";
}

}  // namespace karvel
