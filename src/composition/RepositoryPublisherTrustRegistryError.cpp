/*
 * Renders each error kind as text: a conflict with its quoted key identifier, a size error with
 * labelled actual and maximum counts, and every other kind as its bare name.
 */
#include "composition/RepositoryPublisherTrustRegistryError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string RepositoryPublisherTrustRegistryError::description() const {
    switch (kind_) {
    case Kind::claimConflict: return TextualForm("claimConflict").value(TextualForm::quoted(keyID_)).str();
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::invalidRepositoryID: return "invalidRepositoryID";
    case Kind::invalidClaim: return "invalidClaim";
    case Kind::fileNotRegular: return "fileNotRegular";
    case Kind::invalidData: return "invalidData";
    case Kind::writeFailed: return "writeFailed";
    }
    // Reached only for a kind value outside the enum's listed cases.
    return "invalidData";
}

}  // namespace karvel
