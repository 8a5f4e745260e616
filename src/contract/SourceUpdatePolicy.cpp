/*
 * Decides how a proposed manifest may replace an installed one. evaluate tests in order: first the
 * id, then the version, and only then the signing key. A downgrade signed with a new key is
 * therefore rejected rather than sent for trust.
 */
#include "contract/SourceUpdatePolicy.h"

#include "contract/RecordEquality.h"

namespace karvel {

bool SourceUpdateDecision::operator==(const SourceUpdateDecision& other) const {
    if (kind != other.kind) return false;
    // Key identifiers matter only for requireExplicitTrust. Decisions of any other kind are equal
    // whenever their kinds match.
    if (kind != Kind::requireExplicitTrust) return true;
    return sameText(previousKeyID, other.previousKeyID) &&
           sameText(proposedKeyID, other.proposedKeyID);
}

SourceUpdateDecision SourceUpdatePolicy::evaluate(const SourceManifest& installed,
                                                  const SourceManifest& proposed) const {
    // Identifiers and key identifiers compare as canonically equivalent texts,
    // letter case counting.
    if (!sameText(proposed.id, installed.id)) {
        return SourceUpdateDecision::rejectDifferentSource();
    }
    // Equal versions count as a downgrade: 1.2.0 offered over an installed 1.2.0 is rejected.
    if (proposed.version <= installed.version) return SourceUpdateDecision::rejectDowngrade();
    if (sameText(proposed.signingIdentity.keyID, installed.signingIdentity.keyID)) {
        return SourceUpdateDecision::allowAutomaticUpdate();
    }
    return SourceUpdateDecision::requireExplicitTrust(installed.signingIdentity.keyID,
                                                      proposed.signingIdentity.keyID);
}

}  // namespace karvel
