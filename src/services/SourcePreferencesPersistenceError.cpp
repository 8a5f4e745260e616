#include "services/SourcePreferencesPersistenceError.h"

namespace karvel {

SourcePreferencesPersistenceError SourcePreferencesPersistenceError::from(const PersistedStoreFailure& failure) {
    switch (failure.kind()) {
    case PersistedStoreFailure::Kind::dataTooLarge: return dataTooLarge(failure.actual(), failure.maximum());
    case PersistedStoreFailure::Kind::fileNotRegular: return fileNotRegular();
    case PersistedStoreFailure::Kind::invalidData: return invalidData();
    case PersistedStoreFailure::Kind::writeFailed: return writeFailed();
    }
    return invalidData();
}

std::string SourcePreferencesPersistenceError::description() const {
    // The cases and their payloads are the shared store failure's.
    switch (kind_) {
    case Kind::dataTooLarge: return PersistedStoreFailure::dataTooLarge(actual_, maximum_).description();
    case Kind::fileNotRegular: return PersistedStoreFailure::fileNotRegular().description();
    case Kind::invalidData: return PersistedStoreFailure::invalidData().description();
    case Kind::writeFailed: return PersistedStoreFailure::writeFailed().description();
    }
    return "invalidData";
}

}  // namespace karvel
