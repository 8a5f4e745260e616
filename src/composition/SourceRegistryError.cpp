#include "composition/SourceRegistryError.h"

#include "platform/TextualForm.h"

namespace karvel {

SourceRegistryError SourceRegistryError::from(const PersistedStoreFailure& failure) {
    switch (failure.kind()) {
    case PersistedStoreFailure::Kind::dataTooLarge: return dataTooLarge(failure.actual(), failure.maximum());
    case PersistedStoreFailure::Kind::fileNotRegular: return fileNotRegular();
    case PersistedStoreFailure::Kind::invalidData: return invalidData();
    case PersistedStoreFailure::Kind::writeFailed: return writeFailed();
    }
    return invalidData();
}

std::string SourceRegistryError::description() const {
    switch (kind_) {
    case Kind::sourceNotRegistered:
        return TextualForm("sourceNotRegistered").value(TextualForm::quoted(sourceID_)).str();
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::healthReportMismatch: return "healthReportMismatch";
    case Kind::fileNotRegular: return "fileNotRegular";
    case Kind::invalidData: return "invalidData";
    case Kind::writeFailed: return "writeFailed";
    }
    return "invalidData";
}

}  // namespace karvel
