/*
 * Renders an installation error. The key-change case shows the previous and proposed key ids as
 * labelled quoted values; every other case is just its name.
 */
#include "packaging/SourceInstallationError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceInstallationError::description() const {
    switch (kind_) {
    case Kind::signingKeyChangeRequiresExplicitTrust:
        return TextualForm("signingKeyChangeRequiresExplicitTrust")
            .labelled("previous", TextualForm::quoted(previous_))
            .labelled("proposed", TextualForm::quoted(proposed_))
            .str();
    case Kind::updateRejected: return "updateRejected";
    case Kind::versionAlreadyInstalled: return "versionAlreadyInstalled";
    case Kind::versionNotInstalled: return "versionNotInstalled";
    case Kind::installationFailed: return "installationFailed";
    }
    // Reached only for a value outside the enumerators.
    return "installationFailed";
}

}  // namespace karvel
