#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace karvel {

/// The optional resources a package may carry beside its payload.
enum class SourcePackageResource { icon, filters };

inline constexpr std::array<SourcePackageResource, 2> allSourcePackageResources = {
    SourcePackageResource::icon, SourcePackageResource::filters};

/// "icon" or "filters".
std::string_view rawValue(SourcePackageResource resource) noexcept;
/// Only the exact raw values name a resource ("icon.png" does not).
std::optional<SourcePackageResource> sourcePackageResourceFromRaw(std::string_view raw) noexcept;
/// "icon.png" or "filters.json".
std::string_view fileName(SourcePackageResource resource) noexcept;

}  // namespace karvel
