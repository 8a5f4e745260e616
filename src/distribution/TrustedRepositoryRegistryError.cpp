/*
 * Renders a registry error as text: a conflict quotes the repository id, dataTooLarge labels its
 * actual and maximum values, and the other kinds print only their name.
 */
#include "distribution/TrustedRepositoryRegistryError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string TrustedRepositoryRegistryError::description() const {
    switch (kind_) {
    case Kind::repositoryConflict:
        return TextualForm("repositoryConflict").value(TextualForm::quoted(repositoryID_)).str();
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::invalidRecord: return "invalidRecord";
    case Kind::fileNotRegular: return "fileNotRegular";
    case Kind::invalidData: return "invalidData";
    case Kind::writeFailed: return "writeFailed";
    }
    // Reached only for a Kind value outside the six enumerators.
    return "invalidData";
}

}  // namespace karvel
