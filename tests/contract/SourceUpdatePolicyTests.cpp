/*
 * Checks SourceUpdatePolicy, which compares an installed manifest with a proposed one and returns
 * a decision. manifest() takes the shared fixture and replaces only id, version and signing key
 * id, so each case turns on those three fields. The table shows that a version not above the
 * installed one is rejected as a downgrade even when the key also differs. Trust is asked for only
 * with a newer version and a changed key.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/ManifestFixture.h"
#include "contract/SourceUpdatePolicy.h"

namespace karvel {
namespace {

SourceManifest manifest(const std::string& id, const std::string& version, const std::string& keyID) {
    auto result = testing::manifestFixture();
    result.id = id;
    // Dereferencing the parse means each version literal used here must be a valid semantic
    // version.
    result.version = *SemanticVersion::parse(version);
    result.signingIdentity.keyID = keyID;
    return result;
}

// Versions compare numerically, so 1.10.0 is above 1.2.0, while ids and key ids compare
// case-sensitively.
TEST(SourceUpdatePolicyTests, Decisions) {
    using Decision = SourceUpdateDecision;
    const SourceUpdatePolicy policy;
    struct Case {
        const char* name;
        SourceManifest installed;
        SourceManifest proposed;
        Decision expected;
    } cases[] = {
        {"numeric newer, same key", manifest("en.a", "1.2.0", "A"), manifest("en.a", "1.10.0", "A"),
         Decision::allowAutomaticUpdate()},
        {"same version", manifest("en.a", "1.2.0", "A"), manifest("en.a", "1.2.0", "A"),
         Decision::rejectDowngrade()},
        {"lower version, other key", manifest("en.a", "1.2.0", "A"), manifest("en.a", "1.1.9", "B"),
         Decision::rejectDowngrade()},
        {"other source", manifest("en.a", "1.0.0", "A"), manifest("en.b", "2.0.0", "A"),
         Decision::rejectDifferentSource()},
        {"ids differing in case", manifest("en.a", "1.0.0", "A"), manifest("en.A", "2.0.0", "A"),
         Decision::rejectDifferentSource()},
        {"key changed", manifest("en.a", "1.0.0", "A"), manifest("en.a", "1.0.1", "B"),
         Decision::requireExplicitTrust("A", "B")},
        {"key ids differing in case", manifest("en.a", "1.0.0", "key"), manifest("en.a", "1.0.1", "Key"),
         Decision::requireExplicitTrust("key", "Key")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(policy.evaluate(c.installed, c.proposed), c.expected) << c.name;
    }
    // The trust decision keeps which key was installed and which proposed, so swapping them gives
    // a different value.
    EXPECT_NE(Decision::requireExplicitTrust("A", "B"), Decision::requireExplicitTrust("B", "A"));
}

// Name, allowed domains, signing algorithm and API version change here, yet the newer version with
// the same key is still allowed automatically.
TEST(SourceUpdatePolicyTests, OtherFieldsDoNotCount) {
    auto installed = manifest("en.a", "1.0.0", "A");
    auto proposed = manifest("en.a", "1.0.1", "A");
    proposed.name = "Renamed";
    proposed.allowedDomains = {"other.example"};
    proposed.signingIdentity.algorithm = "Other";
    proposed.apiVersion = SemanticVersion(9, 0, 0);
    EXPECT_EQ(SourceUpdatePolicy().evaluate(installed, proposed), SourceUpdateDecision::allowAutomaticUpdate());
}

}  // namespace
}  // namespace karvel
