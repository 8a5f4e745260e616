#pragma once

#include <string>
#include <variant>

#include "contract/SemanticVersion.h"

namespace karvel {

/// Whether this app can run a catalogue entry, and if not, why.
struct SourceCatalogCompatibility {
    /// This app is older than the entry's minimum app version.
    struct RequiresNewerApp {
        SemanticVersion minimum;
        bool operator==(const RequiresNewerApp&) const = default;
    };
    /// This app is newer than the entry's maximum app version.
    struct RequiresOlderApp {
        SemanticVersion maximum;
        bool operator==(const RequiresOlderApp&) const = default;
    };
    struct UnsupportedAPI {
        SemanticVersion required;
        SemanticVersion supported;
        bool operator==(const UnsupportedAPI&) const = default;
    };
    /// The entry has no summary, so nothing can be judged.
    struct LegacyMetadataUnavailable {
        bool operator==(const LegacyMetadataUnavailable&) const = default;
    };
    struct Compatible {
        bool operator==(const Compatible&) const = default;
    };

    std::variant<RequiresNewerApp, RequiresOlderApp, UnsupportedAPI, LegacyMetadataUnavailable, Compatible> value;

    static SourceCatalogCompatibility requiresNewerApp(SemanticVersion minimum) { return {RequiresNewerApp{minimum}}; }
    static SourceCatalogCompatibility requiresOlderApp(SemanticVersion maximum) { return {RequiresOlderApp{maximum}}; }
    static SourceCatalogCompatibility unsupportedAPI(SemanticVersion required, SemanticVersion supported) {
        return {UnsupportedAPI{required, supported}};
    }
    static SourceCatalogCompatibility legacyMetadataUnavailable() { return {LegacyMetadataUnavailable{}}; }
    static SourceCatalogCompatibility compatible() { return {Compatible{}}; }

    bool isCompatible() const noexcept { return std::holds_alternative<Compatible>(value); }
    /// `requiresNewerApp(1.0.1)`, `unsupportedAPI(required: 1.9.0, supported: 2.0.0)`, `compatible`.
    std::string description() const;
    bool operator==(const SourceCatalogCompatibility&) const = default;
};

}  // namespace karvel
