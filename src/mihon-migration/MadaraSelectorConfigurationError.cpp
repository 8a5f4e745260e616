/*
 * Renders each error kind as text. The two override kinds give their case name with the quoted
 * member name as its value, and notConfigurationCandidate gives its bare case name.
 */
#include "mihon-migration/MadaraSelectorConfigurationError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string MadaraSelectorConfigurationError::description() const {
    switch (kind_) {
    case Kind::unsupportedOverride:
        return TextualForm("unsupportedOverride").value(TextualForm::quoted(name_)).str();
    case Kind::nonLiteralOverride: return TextualForm("nonLiteralOverride").value(TextualForm::quoted(name_)).str();
    case Kind::notConfigurationCandidate: return "notConfigurationCandidate";
    }
    // Reached only by a kind value outside the three declared cases.
    return "unknown";
}

}  // namespace karvel
