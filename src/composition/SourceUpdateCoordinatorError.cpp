/*
 * Every error is a signing key change, so the text is always that name with the previous and
 * proposed identifiers quoted.
 */
#include "composition/SourceUpdateCoordinatorError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceUpdateCoordinatorError::description() const {
    return TextualForm("signingKeyChangeRequiresApproval")
        .labelled("previous", TextualForm::quoted(previous_))
        .labelled("proposed", TextualForm::quoted(proposed_))
        .str();
}

}  // namespace karvel
