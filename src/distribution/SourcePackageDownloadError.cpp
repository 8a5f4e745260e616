/*
 * Gives each download error kind its own name as its description.
 */
#include "distribution/SourcePackageDownloadError.h"

namespace karvel {

std::string SourcePackageDownloadError::description() const {
    switch (kind_) {
    case Kind::invalidURL: return "invalidURL";
    case Kind::invalidPublisher: return "invalidPublisher";
    case Kind::publisherDoesNotMatchPackage: return "publisherDoesNotMatchPackage";
    case Kind::invalidSignature: return "invalidSignature";
    case Kind::tooLarge: return "tooLarge";
    case Kind::notAPackage: return "notAPackage";
    }
    // Reached only for a value outside the enumerators. It falls back to the notAPackage text.
    return "notAPackage";
}

}  // namespace karvel
