/*
 * Maps a source implementation to the payload file name its package holds. A native source has
 * none, and any value outside the enumerators also gives nullopt.
 */
#include "packaging/SourcePackage.h"

namespace karvel {

std::optional<std::string_view> SourcePackageFileName::payload(
    SourceImplementation implementation) noexcept {
    switch (implementation) {
    case SourceImplementation::declarative: return "source.json";
    case SourceImplementation::javaScript: return "source.js";
    case SourceImplementation::wasm: return "source.wasm";
    case SourceImplementation::native: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace karvel
