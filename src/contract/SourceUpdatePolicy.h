#pragma once

#include <string>

#include "contract/SourceManifest.h"

namespace karvel {

/// What the host may do with a new package of an installed source.
struct SourceUpdateDecision {
    enum class Kind {
        /// Same source, newer version, different signing key: the user must trust the new key.
        requireExplicitTrust,
        allowAutomaticUpdate,
        /// Same source, version not newer than the installed one.
        rejectDowngrade,
        rejectDifferentSource,
    };

    Kind kind = Kind::rejectDifferentSource;
    /// Set for `requireExplicitTrust` only.
    std::string previousKeyID;
    std::string proposedKeyID;

    static SourceUpdateDecision requireExplicitTrust(std::string previousKeyID,
                                                     std::string proposedKeyID) {
        return {Kind::requireExplicitTrust, std::move(previousKeyID), std::move(proposedKeyID)};
    }
    static SourceUpdateDecision allowAutomaticUpdate() { return {Kind::allowAutomaticUpdate, {}, {}}; }
    static SourceUpdateDecision rejectDowngrade() { return {Kind::rejectDowngrade, {}, {}}; }
    static SourceUpdateDecision rejectDifferentSource() {
        return {Kind::rejectDifferentSource, {}, {}};
    }

    bool operator==(const SourceUpdateDecision& other) const;
};

/// Decides from two manifests alone whether a proposed package may replace the
/// installed one silently. Manifests are not validated here.
class SourceUpdatePolicy {
public:
    SourceUpdateDecision evaluate(const SourceManifest& installed,
                                  const SourceManifest& proposed) const;
};

}  // namespace karvel
