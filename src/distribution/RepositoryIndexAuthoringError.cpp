/*
 * Renders each authoring error as text. Only sourceVersionAlreadyPublished carries data: its
 * quoted source identifier followed by the version text. Every other kind is its bare name.
 */
#include "distribution/RepositoryIndexAuthoringError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string RepositoryIndexAuthoringError::description() const {
    switch (kind_) {
    case Kind::sourceVersionAlreadyPublished:
        // A version reads as its "1.0.0" text, unquoted.
        return TextualForm("sourceVersionAlreadyPublished")
            .value(TextualForm::quoted(sourceID_))
            .value(version_.description())
            .str();
    case Kind::invalidPackageURL: return "invalidPackageURL";
    case Kind::invalidIconURL: return "invalidIconURL";
    case Kind::invalidPublisherKey: return "invalidPublisherKey";
    case Kind::packageVerificationFailed: return "packageVerificationFailed";
    case Kind::invalidExistingIndex: return "invalidExistingIndex";
    case Kind::existingIndexRequiresSchema2: return "existingIndexRequiresSchema2";
    case Kind::generatedAtMustIncrease: return "generatedAtMustIncrease";
    }
    // Reached only when kind_ holds a value outside the enumerators.
    return "invalidExistingIndex";
}

}  // namespace karvel
