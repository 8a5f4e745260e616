/*
 * Converts capabilities to and from their raw names through a single table indexed by the enum's
 * underlying value, and codes a capability set as a JSON list of those names.
 */
#include "contract/SourceCapability.h"

#include "platform/JSONDecoding.h"

#include <array>

namespace karvel {

namespace {
// Entry i must name the enum case whose value is i, because both conversions cast between the
// index and the case.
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
        // Linear search; the index of the matching entry is cast back to the case with that value.
        if (rawValues[i] == raw) return static_cast<SourceCapability>(i);
    }
    return std::nullopt;
}

std::set<SourceCapability> decodeSourceCapabilities(const JSONField& list) {
    std::set<SourceCapability> capabilities;
    for (std::size_t i = 0, count = list.size(); i < count; ++i)
        capabilities.insert(list.at(i).enumeration<SourceCapability>(sourceCapabilityFromRaw));
    return capabilities;
}

JSONValue encodeSourceCapabilities(const std::set<SourceCapability>& capabilities) {
    JSONValue::Array names;
    names.reserve(capabilities.size());
    // A std::set iterates in enum order, so the list follows declaration order whatever order the
    // input had.
    for (auto capability : capabilities) names.emplace_back(rawValue(capability));
    return JSONValue::array(std::move(names));
}

}  // namespace karvel
