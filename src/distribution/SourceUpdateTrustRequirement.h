#pragma once

#include <string>
#include <variant>

namespace karvel {

/// What an update needs in trust before it may be applied.
struct SourceUpdateTrustRequirement {
    /// Signed under another key identifier than the installed version: the user
    /// must trust `proposed` explicitly.
    struct ExplicitSigningKeyTrust {
        std::string previous;
        std::string proposed;
        bool operator==(const ExplicitSigningKeyTrust&) const = default;
    };
    /// Signed under the installed version's key identifier.
    struct Automatic {
        bool operator==(const Automatic&) const = default;
    };

    std::variant<ExplicitSigningKeyTrust, Automatic> value;

    static SourceUpdateTrustRequirement explicitSigningKeyTrust(std::string previous, std::string proposed) {
        return {ExplicitSigningKeyTrust{std::move(previous), std::move(proposed)}};
    }
    static SourceUpdateTrustRequirement automatic() { return {Automatic{}}; }

    bool isAutomatic() const noexcept { return std::holds_alternative<Automatic>(value); }
    bool operator==(const SourceUpdateTrustRequirement&) const = default;
};

}  // namespace karvel
