/*
 * Renders each freshness error as text. The three refusal kinds carry the quoted repository
 * identifier, dataTooLarge carries both byte counts, and every other kind is its bare name.
 */
#include "distribution/RepositoryFreshnessError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string RepositoryFreshnessError::description() const {
    const auto withRepository = [this](std::string_view name) {
        return TextualForm(name).labelled("repositoryID", TextualForm::quoted(repositoryID_)).str();
    };
    switch (kind_) {
    case Kind::rollbackDetected: return withRepository("rollbackDetected");
    case Kind::equivocationDetected: return withRepository("equivocationDetected");
    case Kind::generatedInFuture: return withRepository("generatedInFuture");
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::invalidRepositoryID: return "invalidRepositoryID";
    case Kind::fileNotRegular: return "fileNotRegular";
    case Kind::invalidData: return "invalidData";
    case Kind::writeFailed: return "writeFailed";
    }
    // Reached only when kind_ holds a value outside the enumerators.
    return "invalidData";
}

}  // namespace karvel
