/*
 * Renders the preference store's persistence errors as text, labelling the actual and maximum
 * sizes for dataTooLarge.
 */
#include "services/SourcePreferencesPersistenceError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourcePreferencesPersistenceError::description() const {
    switch (kind_) {
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::fileNotRegular: return "fileNotRegular";
    case Kind::invalidData: return "invalidData";
    case Kind::writeFailed: return "writeFailed";
    }
    // Reached only for a kind outside the four cases.
    return "invalidData";
}

}  // namespace karvel
