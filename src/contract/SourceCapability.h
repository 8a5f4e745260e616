#pragma once

#include <array>
#include <optional>
#include <set>
#include <string_view>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A host service a source may use; a manifest declares the ones it needs.
enum class SourceCapability {
    network,
    cookies,
    preferences,
    authentication,
    webSession,
    imageProcessing,
    limitedStorage,
    selfHostedServer,
};

inline constexpr std::array<SourceCapability, 8> allSourceCapabilities = {
    SourceCapability::network,
    SourceCapability::cookies,
    SourceCapability::preferences,
    SourceCapability::authentication,
    SourceCapability::webSession,
    SourceCapability::imageProcessing,
    SourceCapability::limitedStorage,
    SourceCapability::selfHostedServer};

/// The raw value: the case name.
std::string_view rawValue(SourceCapability value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for anything else.
std::optional<SourceCapability> sourceCapabilityFromRaw(std::string_view raw) noexcept;

/// A declared capability set from its JSON list (unknown names fail, repeats fold).
std::set<SourceCapability> decodeSourceCapabilities(const JSONField& list);
/// The set as a JSON list of raw values, in declaration order.
JSONValue encodeSourceCapabilities(const std::set<SourceCapability>& capabilities);

}  // namespace karvel
