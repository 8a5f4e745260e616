/*
 * Renders a key store error as text: a conflict quotes the key identifier, a persistence failure
 * shows its integer status, and the two validation kinds print only their name.
 */
#include "distribution/TrustedRepositoryKeyStoreError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string TrustedRepositoryKeyStoreError::description() const {
    switch (kind_) {
    case Kind::keyIDConflict:
        return TextualForm("keyIDConflict").value(TextualForm::quoted(keyID_)).str();
    case Kind::persistenceFailure:
        return TextualForm("persistenceFailure").value(TextualForm::integer(status_)).str();
    case Kind::invalidKeyID: return "invalidKeyID";
    case Kind::invalidPublicKey: return "invalidPublicKey";
    }
    // Reached only for a Kind value outside the four enumerators.
    return "invalidKeyID";
}

}  // namespace karvel
