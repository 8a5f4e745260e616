/*
 * Checks how SourceUpdatePlanner turns installed sources and a repository index into update
 * candidates. The index is validated even when nothing is installed. For each installed source the
 * planner picks the highest offered version strictly above the installed one, and sets a trust
 * requirement from whether the signing key ID changed. Repeated installed IDs are refused,
 * unmatched sources or entries yield nothing, and candidates are ordered by identifier bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RepositoryIndexTestSupport.h"
#include "distribution/SourceUpdatePlanner.h"
#include "distribution/SourceUpdatePlannerError.h"
#include "packaging/RepositoryIndexError.h"

namespace karvel {
namespace {

using testing::indexOf;
using testing::validEntry;

// The default key "pub-1" matches the installed references used here, so an entry needs trust only
// when it is given another key.
SourceRepositoryEntry entry(std::string id, SemanticVersion version, std::string keyID = "pub-1") {
    SourceRepositoryEntry e = validEntry(std::move(id), version);
    e.signingKeyID = std::move(keyID);
    return e;
}

std::vector<std::string> idsOf(const std::vector<SourceUpdateCandidate>& candidates) {
    std::vector<std::string> ids;
    for (const auto& c : candidates) ids.push_back(c.repositoryEntry.sourceID);
    return ids;
}

TEST(SourceUpdatePlanner, NothingInstalledPlansNothingButTheIndexIsStillChecked) {
    const SourceUpdatePlanner planner;
    EXPECT_TRUE(planner.candidates({}, indexOf({entry("a.one", {1, 0, 0})})).empty());
    // The index built with 3 as its second argument is refused with RepositoryIndexError even
    // though nothing is installed.
    EXPECT_THROW(planner.candidates({}, indexOf({entry("a.one", {1, 0, 0})}, 3)), RepositoryIndexError);
}

TEST(SourceUpdatePlanner, PicksTheNewestEntryAboveTheInstalledVersion) {
    struct Case {
        const char* name;
        SemanticVersion installed;
        std::vector<SemanticVersion> offered;
        std::optional<SemanticVersion> expected;
    };
    // Versions compare numerically per component, so 1.10.0 beats 1.9.0. Only strictly newer
    // versions count, which is why an installed version that is itself listed yields no candidate.
    const Case cases[] = {
        {"newest of several", {1, 2, 0}, {{1, 1, 0}, {1, 2, 0}, {1, 3, 0}, {2, 0, 0}}, SemanticVersion{2, 0, 0}},
        {"numeric order", {1, 0, 0}, {{1, 10, 0}, {1, 9, 0}}, SemanticVersion{1, 10, 0}},
        {"installed is newer", {3, 0, 0}, {{1, 0, 0}, {2, 9, 9}}, std::nullopt},
        {"installed is listed", {1, 0, 0}, {{1, 0, 0}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<SourceRepositoryEntry> entries;
        for (const auto& version : c.offered) entries.push_back(entry("a.one", version));
        const auto candidates =
            SourceUpdatePlanner().candidates({{"a.one", c.installed, "pub-1"}}, indexOf(std::move(entries)));
        if (!c.expected) {
            EXPECT_TRUE(candidates.empty());
            continue;
        }
        ASSERT_EQ(candidates.size(), 1u);
        EXPECT_EQ(candidates[0].repositoryEntry.version, *c.expected);
        // The candidate carries the installed reference unchanged next to the chosen entry.
        EXPECT_EQ(candidates[0].installed, (InstalledSourceReference{"a.one", c.installed, "pub-1"}));
    }
}

TEST(SourceUpdatePlanner, TrustFollowsTheSigningKeyIdentifier) {
    const auto candidates = SourceUpdatePlanner().candidates(
        {{"a.one", {1, 0, 0}, "pub-1"}, {"b.two", {1, 0, 0}, "pub-1"}},
        indexOf({entry("a.one", {1, 1, 0}, "pub-1"), entry("b.two", {1, 1, 0}, "pub-2")}));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0].trustRequirement, SourceUpdateTrustRequirement::automatic());
    // A changed key needs explicit trust, with the installed key ID first and the offered one
    // second.
    EXPECT_EQ(candidates[1].trustRequirement, SourceUpdateTrustRequirement::explicitSigningKeyTrust("pub-1", "pub-2"));
}

TEST(SourceUpdatePlanner, ARepeatedInstalledSourceIsRefused) {
    try {
        // The repeat is refused even though the two references differ in version and key, and the
        // error names the repeated ID.
        SourceUpdatePlanner().candidates({{"a.one", {1, 0, 0}, "pub-1"}, {"a.one", {2, 0, 0}, "pub-2"}},
                                         indexOf({entry("a.one", {1, 0, 0})}));
        FAIL() << "expected duplicateInstalledSource";
    } catch (const SourceUpdatePlannerError& error) {
        EXPECT_EQ(error, SourceUpdatePlannerError::duplicateInstalledSource("a.one"));
        EXPECT_EQ(error.description(), R"(duplicateInstalledSource("a.one"))");
    }
}

TEST(SourceUpdatePlanner, CandidatesComeBackInIdentifierByteOrder) {
    const auto candidates = SourceUpdatePlanner().candidates(
        {{"b.two", {1, 0, 0}, "pub-1"}, {"a.one", {1, 0, 0}, "pub-1"}, {"a-one", {1, 0, 0}, "pub-1"},
         {"not.listed", {1, 0, 0}, "pub-1"}},
        indexOf({entry("b.two", {1, 1, 0}), entry("a.one", {1, 1, 0}), entry("a-one", {1, 1, 0}),
                 entry("only.offered", {9, 0, 0})}));
    // '-' sorts before '.' as a byte, so "a-one" comes before "a.one". "not.listed" and
    // "only.offered" produce no candidate.
    EXPECT_EQ(idsOf(candidates), (std::vector<std::string>{"a-one", "a.one", "b.two"}));
}

}  // namespace
}  // namespace karvel
