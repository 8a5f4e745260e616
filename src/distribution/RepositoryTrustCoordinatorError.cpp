/*
 * Renders a coordinator error. The two conflict kinds add the quoted identifier; the rest are just
 * their kind name.
 */
#include "distribution/RepositoryTrustCoordinatorError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string RepositoryTrustCoordinatorError::description() const {
    switch (kind_) {
    case Kind::repositoryConflict:
        return TextualForm("repositoryConflict").value(TextualForm::quoted(identifier_)).str();
    case Kind::keyConflict: return TextualForm("keyConflict").value(TextualForm::quoted(identifier_)).str();
    case Kind::invalidOperatorName: return "invalidOperatorName";
    case Kind::invalidConfiguration: return "invalidConfiguration";
    case Kind::invalidKey: return "invalidKey";
    case Kind::explicitConfirmationRequired: return "explicitConfirmationRequired";
    }
    // Reached only for a value outside the enumerators. It falls back to the invalidConfiguration
    // text.
    return "invalidConfiguration";
}

}  // namespace karvel
