#include "contract/SourceCapability.h"

#include <array>

namespace karvel {

namespace {
constexpr std::array<std::string_view, 8> rawValues = {
    "network",
    "cookies",
    "preferences",
    "authentication",
    "webSession",
    "imageProcessing",
    "limitedStorage",
    "selfHostedServer"};
}  // namespace

std::string_view rawValue(SourceCapability value) noexcept {
    return rawValues[static_cast<std::size_t>(value)];
}

std::optional<SourceCapability> sourceCapabilityFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<SourceCapability>(i);
    }
    return std::nullopt;
}

}  // namespace karvel
