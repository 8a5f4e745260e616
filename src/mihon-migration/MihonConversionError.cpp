/*
 * Renders a conversion error in its textual form, and quotes the message only for the
 * unsupportedTemplate case.
 */
#include "mihon-migration/MihonConversionError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string MihonConversionError::description() const {
    switch (kind_) {
    case Kind::unsupportedTemplate:
        return TextualForm("unsupportedTemplate").value(TextualForm::quoted(message_)).str();
    case Kind::notDeclarativeCandidate: return "notDeclarativeCandidate";
    }
    // Reached only if kind_ holds neither of the two cases.
    return "unknown";
}

}  // namespace karvel
