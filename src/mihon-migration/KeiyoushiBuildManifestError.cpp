/*
 * Renders the error in its textual form: missingLiteral as a call with the quoted item, and every
 * other kind as its bare name.
 */
#include "mihon-migration/KeiyoushiBuildManifestError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string KeiyoushiBuildManifestError::description() const {
    switch (kind_) {
    case Kind::missingLiteral: return TextualForm("missingLiteral").value(TextualForm::quoted(item_)).str();
    case Kind::missingKeiyoushiBlock: return "missingKeiyoushiBlock";
    case Kind::multipleSourceBlocks: return "multipleSourceBlocks";
    case Kind::invalidVersionCode: return "invalidVersionCode";
    case Kind::invalidBaseURL: return "invalidBaseURL";
    }
    // Reached only for a kind_ outside the enum's values.
    return "unknown";
}

}  // namespace karvel
