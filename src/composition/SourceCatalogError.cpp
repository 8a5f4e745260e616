/*
 * Renders each catalogue error kind as a textual form: the kind's name with its quoted
 * identifiers. `signingKeyNotVouched` labels both the source and the key.
 */
#include "composition/SourceCatalogError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceCatalogError::description() const {
    switch (kind_) {
    case Kind::unsignedRepositoryCannotVouchKeys:
        return TextualForm("unsignedRepositoryCannotVouchKeys")
            .labelled("repositoryID", TextualForm::quoted(first_))
            .str();
    case Kind::signingKeyConflict:
        return TextualForm("signingKeyConflict").labelled("keyID", TextualForm::quoted(first_)).str();
    case Kind::signingKeyNotVouched:
        return TextualForm("signingKeyNotVouched")
            .labelled("sourceID", TextualForm::quoted(first_))
            .labelled("keyID", TextualForm::quoted(second_))
            .str();
    }
    // Reached only if `kind_` holds a value outside the three enumerators.
    return "signingKeyConflict";
}

}  // namespace karvel
