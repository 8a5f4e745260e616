/*
 * Describes the one failure by name, with the duplicated identifier quoted.
 */
#include "distribution/SourceUpdatePlannerError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceUpdatePlannerError::description() const {
    return TextualForm("duplicateInstalledSource").value(TextualForm::quoted(sourceID_)).str();
}

}  // namespace karvel
