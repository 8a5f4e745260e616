#pragma once

#include <optional>
#include <string_view>

#include "contract/SourceImplementation.h"
#include "contract/SourceManifest.h"
#include "platform/Crypto.h"

namespace karvel {

/// One source as it travels: manifest, payload, and an optional icon and filters
/// document. Holds whatever it is given; loaders, signer and verifier check it.
struct SourcePackage {
    SourceManifest manifest;
    Bytes payload;
    std::optional<Bytes> icon;
    std::optional<Bytes> filters;

    bool operator==(const SourcePackage&) const = default;
};

/// The file names of a package, the same in the archive and in a directory.
namespace SourcePackageFileName {
inline constexpr std::string_view manifest = "manifest.json";
inline constexpr std::string_view icon = "icon.png";
inline constexpr std::string_view filters = "filters.json";
/// The one name no package may hold: a native source has no payload file.
inline constexpr std::string_view nativePayload = "source.native";

/// "source.json", "source.js" or "source.wasm"; nullopt for a native source.
std::optional<std::string_view> payload(SourceImplementation implementation) noexcept;
}  // namespace SourcePackageFileName

}  // namespace karvel
