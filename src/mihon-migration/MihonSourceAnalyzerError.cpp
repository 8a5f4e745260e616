/*
 * Each analyzer refusal is written as its kind's name. The two limit kinds also carry their
 * maximum, labelled; noInput carries no number.
 */
#include "mihon-migration/MihonSourceAnalyzerError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string MihonSourceAnalyzerError::description() const {
    switch (kind_) {
    case Kind::tooManyInputs:
        return TextualForm("tooManyInputs").labelled("maximum", TextualForm::integer(maximum_)).str();
    case Kind::aggregateInputTooLarge:
        return TextualForm("aggregateInputTooLarge").labelled("maximum", TextualForm::integer(maximum_)).str();
    case Kind::noInput: return "noInput";
    }
    // Reached only for a value outside the three enumerators, since every case above returns.
    return "unknown";
}

}  // namespace karvel
