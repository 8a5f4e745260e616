/*
 * Renders each admission error kind as text: the kind's name, plus its byte counts or its raw enum
 * value qualified by its SourceAPI type when that kind carries one.
 */
#include "composition/ExternalSourceAdmissionError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string ExternalSourceAdmissionError::description() const {
    switch (kind_) {
    case Kind::payloadTooLarge:
        return TextualForm("payloadTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::executableRuntimeNotPermitted:
        return TextualForm("executableRuntimeNotPermitted")
            .value(TextualForm::qualified("SourceAPI", "SourceImplementation", rawValue(implementation_)))
            .str();
    case Kind::unsupportedDeclarativeCapability:
        return TextualForm("unsupportedDeclarativeCapability")
            .value(TextualForm::qualified("SourceAPI", "SourceCapability", rawValue(capability_)))
            .str();
    case Kind::missingNetworkCapability: return "missingNetworkCapability";
    case Kind::invalidDeclarativePayload: return "invalidDeclarativePayload";
    }
    // Reached only if kind_ holds a value that is none of the enumerators; it falls back to the
    // last kind's name.
    return "invalidDeclarativePayload";
}

}  // namespace karvel
