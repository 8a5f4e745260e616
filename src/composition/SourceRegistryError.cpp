/*
 * Renders each registry error kind. `sourceNotRegistered` carries its quoted identifier as an
 * unlabelled value, `dataTooLarge` carries labelled actual and maximum integers, and every other
 * kind is its bare name.
 */
#include "composition/SourceRegistryError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceRegistryError::description() const {
    switch (kind_) {
    case Kind::sourceNotRegistered:
        return TextualForm("sourceNotRegistered").value(TextualForm::quoted(sourceID_)).str();
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::healthReportMismatch: return "healthReportMismatch";
    case Kind::fileNotRegular: return "fileNotRegular";
    case Kind::invalidData: return "invalidData";
    case Kind::writeFailed: return "writeFailed";
    }
    // Reached only if `kind_` holds a value outside the six enumerators.
    return "invalidData";
}

}  // namespace karvel
