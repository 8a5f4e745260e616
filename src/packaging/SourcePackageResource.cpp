/*
 * Maps each package resource to its raw name and its file name, and a raw name back to a resource;
 * in both forward mappings any value other than icon yields the filters text.
 */
#include "packaging/SourcePackageResource.h"

namespace karvel {

std::string_view rawValue(SourcePackageResource resource) noexcept {
    return resource == SourcePackageResource::icon ? "icon" : "filters";
}

std::optional<SourcePackageResource> sourcePackageResourceFromRaw(std::string_view raw) noexcept {
    if (raw == "icon") return SourcePackageResource::icon;
    if (raw == "filters") return SourcePackageResource::filters;
    return std::nullopt;
}

std::string_view fileName(SourcePackageResource resource) noexcept {
    return resource == SourcePackageResource::icon ? "icon.png" : "filters.json";
}

}  // namespace karvel
