/*
 * Checks that MangaThemesiaSourceProfiler finds the first class built on MangaThemesia or
 * MangaThemesiaAlt, sorts that class's overrides into compatibility reasons and turns the reasons
 * into one of three compatibility levels. profileCorpus runs the same profile over each corpus
 * group, keeps a diagnostic for each group that fails and counts the levels. The tests also fix
 * the failure texts, the JSON form of profiles and corpus entries, and the static check that tells
 * whether a build script names the mangathemesia theme.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/CLITestSupport.h"
#include "mihon-migration/MangaThemesiaSourceProfiler.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

using Reason = MangaThemesiaCompatibilityReason;
using Compatibility = MangaThemesiaCompatibility;

// Both supertypes use the same constructor call, so a case differs from its twin only in which
// theme class it names.
const std::string themesia = "MangaThemesia(\"S\", \"https://s.test\", \"en\")";
const std::string alternative = "MangaThemesiaAlt(\"S\", \"https://s.test\", \"en\")";

/// A MangaThemesia source whose class body is `body`.
MihonSourceInput source(const std::string& body, const std::string& supertype = themesia) {
    // Wraps the body in a class that is always named Site, at the path Source.kt, so every profile
    // built here reports className "Site" and inputPaths {"Source.kt"}.
    return {"Source.kt", "package x\n\nclass Site : " + supertype + " {\n" + body + "\n}\n"};
}

MihonCorpusGroup group(std::string id, std::string path, std::string contents) {
    // A group of one file with no build manifest; the corpus test below shows that profileCorpus
    // does not read a manifest even when one is set.
    return MihonCorpusGroup{std::move(id), {{std::move(path), std::move(contents)}}, std::nullopt};
}

// Each case profiles one class and checks the level, the reasons and the baseline flag together;
// the first three cases show that supportsLatest, dateFormat, hasProjectPage and sendViewCount add
// no reason.
TEST(MangaThemesiaSourceProfiler, ClassifiesOverridesByCategory) {
    struct Case {
        std::string body;
        std::string supertype;
        Compatibility compatibility;
        std::vector<Reason> reasons;
    };
    const std::vector<Case> cases = {
        {"", themesia, Compatibility::baselineCandidate, {}},
        {"override val supportsLatest = false", themesia, Compatibility::baselineCandidate, {}},
        {"override val dateFormat = f\noverride val hasProjectPage = true\noverride val sendViewCount = false",
         themesia, Compatibility::baselineCandidate, {}},
        {"", alternative, Compatibility::manualAdapterRequired, {Reason::alternateVariant}},
        // Routing and selectors are the two configurable categories.
        {"override val mangaUrlDirectory = \"/series\"\noverride val seriesTitleSelector = \"h1\"", themesia,
         Compatibility::configurationRequired, {Reason::routingOverride, Reason::selectorOverride}},
        {"override fun getMangaUrl(m: SManga) = u", themesia, Compatibility::configurationRequired,
         {Reason::routingOverride}},
        {"override val pageSelector = \"img\"", themesia, Compatibility::configurationRequired,
         {Reason::selectorOverride}},
        {"override fun setupPreferenceScreen(screen: PreferenceScreen) {}", themesia,
         Compatibility::manualAdapterRequired, {Reason::customPreferences}},
        // No chapter-mode category in this theme.
        {"override val chapterMode = 1", themesia, Compatibility::manualAdapterRequired, {Reason::unknownOverride}},
        {"override fun configureHeaders() = h", themesia, Compatibility::manualAdapterRequired,
         {Reason::customNetworking}},
        {"override fun searchMangaUrl() = u", themesia, Compatibility::manualAdapterRequired, {Reason::customSearch}},
        {"override fun parseStatus() = s", themesia, Compatibility::manualAdapterRequired, {Reason::customDetails}},
        {"override fun parseChapterDate() = d", themesia, Compatibility::manualAdapterRequired,
         {Reason::customChapters}},
        {"override fun getPageList() = p", themesia, Compatibility::manualAdapterRequired, {Reason::customPages}},
        {"override fun imgAttr() = a", themesia, Compatibility::manualAdapterRequired,
         {Reason::customImageHandling}},
        // One manual reason beside configurable ones makes the whole source manual;
        // reasons come sorted by raw value.
        {"override fun imgAttr() = a\noverride val seriesGenreSelector = \"g\"\noverride val getChapterUrl = u",
         alternative, Compatibility::manualAdapterRequired,
         {Reason::alternateVariant, Reason::customImageHandling, Reason::routingOverride, Reason::selectorOverride}},
        // Names compare exactly.
        {"override val MangaUrlDirectory = \"/s\"", themesia, Compatibility::manualAdapterRequired,
         {Reason::unknownOverride}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body + " / " + c.supertype);
        const auto profile = MangaThemesiaSourceProfiler().profile({source(c.body, c.supertype)});
        EXPECT_EQ(profile.compatibility, c.compatibility);
        EXPECT_EQ(profile.reasons, c.reasons);
        // The baseline flag must follow the level exactly: true for baselineCandidate and false
        // for both configurationRequired and manualAdapterRequired.
        EXPECT_EQ(profile.canGenerateBaselineDefinition, c.compatibility == Compatibility::baselineCandidate);
    }
}

TEST(MangaThemesiaSourceProfiler, ReportsTheClassAndItsOverrides) {
    // The helper file comes first and has its own override, but only the theme class is profiled,
    // so intercept never appears among the override names.
    const auto profile = MangaThemesiaSourceProfiler().profile(
        {{"b/Helper.kt", "class Helper : Interceptor {\n    override fun intercept() = 1\n}\n"},
         source("    override val supportsLatest = false\n    override val seriesTitleSelector = \"h1\"\n"
                "    override val supportsLatest = true\n")});
    EXPECT_EQ(profile.className, "Site");
    EXPECT_EQ(profile.supertype, "MangaThemesia");
    // supportsLatest is overridden twice but listed once, and the names come back sorted rather
    // than in source order.
    EXPECT_EQ(profile.overrideNames, (std::vector<std::string>{"seriesTitleSelector", "supportsLatest"}));
    // Paths come back in byte order, not input order: "Source.kt" comes before "b/Helper.kt"
    // because 'S' (0x53) sorts before 'b' (0x62).
    EXPECT_EQ(profile.inputPaths, (std::vector<std::string>{"Source.kt", "b/Helper.kt"}));

    // A class naming both theme classes is built on the alternative.
    const auto both = MangaThemesiaSourceProfiler().profile({{"A.kt", "class Both : MangaThemesia, MangaThemesiaAlt {}"}});
    EXPECT_EQ(both.supertype, "MangaThemesiaAlt");
    // Naming the alternative is enough to add alternateVariant, and with an empty body it is the
    // only reason.
    EXPECT_EQ(both.reasons, std::vector<Reason>{Reason::alternateVariant});
    // A Madara class is no MangaThemesia class, and the first theme class wins.
    const auto second = MangaThemesiaSourceProfiler().profile(
        {{"A.kt", "class M : Madara(\"M\", \"https://m.test\", \"en\")\nclass T : MangaThemesia {}\nclass U : MangaThemesiaAlt {}"}});
    // T wins over U because it comes first, and M is skipped even though it has a constructor
    // call.
    EXPECT_EQ(second.className, "T");
}

TEST(MangaThemesiaSourceProfiler, PassesOnWhatStopsTheProfile) {
    const auto failureOf = [](const std::vector<MihonSourceInput>& inputs) {
        // Wraps one profile call so that each expectation compares only the failure text that
        // testing::failureOf reports.
        return testing::failureOf([&] { MangaThemesiaSourceProfiler().profile(inputs); });
    };
    EXPECT_EQ(failureOf({}), "noInput");
    EXPECT_EQ(failureOf({{"X.kt", "class X : ParsedHttpSource() {}"}}), "noMangaThemesiaClass");
    // A class that is merely named MangaThemesia does not count; the theme must appear as a
    // supertype.
    EXPECT_EQ(failureOf({{"X.kt", "class MangaThemesia : HttpSource() {}"}}), "noMangaThemesiaClass");
    EXPECT_EQ(failureOf({{"X.kt", "class X : MangaThemesia(\n\"open\n"}}), "unterminatedString(line: 2)");
    // This is one input past the limit of 128 named in the text; each input is valid on its own,
    // so only the count can fail.
    EXPECT_EQ(failureOf(std::vector<MihonSourceInput>(129, source(""))), "tooManyInputs(maximum: 128)");
}

TEST(MangaThemesiaSourceProfiler, ProfilesACorpusWithADiagnosticPerFailingGroup) {
    const MangaThemesiaSourceProfiler profiler;
    // With no revision, the written JSON has no revision key at all, and every count is zero.
    const auto empty = profiler.profileCorpus({}, std::nullopt);
    EXPECT_EQ(writeJSON(empty.toJSON(), {.sortedKeys = true}),
              R"({"analyzed":0,"baselineCandidates":0,"configurationRequired":0,"entries":[],"failedAnalysis":0,)"
              R"("manualAdaptersRequired":0})");

    // The themed class has no constructor call, and the profiler still accepts it as a
    // MangaThemesia supertype.
    const auto themed = [](const std::string& body) { return "class S : MangaThemesia {\n" + body + "\n}\n"; };
    // Six groups in unsorted order: three are profiled (baseline, configurable, manual) and three
    // fail (no theme class, unterminated string, no files).
    std::vector<MihonCorpusGroup> groups = {
        group("pt/b", "3.kt", themed("override val pageSelector = \"x\"")),
        group("en/z", "1.kt", themed("")),
        group("en/x", "x.kt", "class X : HttpSource"),
        group("pt/b", "4.kt", themed("override fun imgAttr() = 1")),
        group("en/lex", "l.kt", "class L : MangaThemesia(\"open\n"),
        MihonCorpusGroup{"en/none", {}, std::nullopt},
    };
    // A build script is not consulted, even one that cannot be read.
    groups[1].buildManifest = MihonSourceInput{"build.gradle.kts", "theme = \"open"};
    const auto corpus = profiler.profileCorpus(groups, "r7");
    EXPECT_EQ(corpus.revision, "r7");

    struct Expected {
        std::string id;
        std::string pathOrDiagnostic;
        std::int64_t fileCount;
    };
    // Entries are sorted by id: "en/..." comes before "pt/...", and within en the order is "lex" <
    // "none" < "x" < "z".
    const std::vector<Expected> expected = {
        {"en/lex", "unterminatedString(line: 1)", 1},
        {"en/none", "noInput", 0},
        {"en/x", "noMangaThemesiaClass", 1},
        {"en/z", "1.kt", 1},
        // Equal ids in the order given.
        {"pt/b", "3.kt", 1},
        {"pt/b", "4.kt", 1},
    };
    // ASSERT stops the test here if the sizes differ, so the indexed loop below cannot read past
    // the end.
    ASSERT_EQ(corpus.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& entry = corpus.entries[i];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(entry.id, expected[i].id);
        EXPECT_EQ(entry.fileCount, expected[i].fileCount);
        // Each entry carries exactly one of a profile or a diagnostic.
        EXPECT_NE(entry.profile.has_value(), entry.diagnostic.has_value());
        // A profiled entry is identified by its first input path, and a failed one by its
        // diagnostic text.
        EXPECT_EQ(entry.profile ? entry.profile->inputPaths.front() : *entry.diagnostic, expected[i].pathOrDiagnostic);
    }
    // analyzed counts en/z and both pt/b groups; failedAnalysis counts en/lex, en/none and en/x.
    EXPECT_EQ(corpus.analyzed, 3);
    EXPECT_EQ(corpus.failedAnalysis, 3);
    // The three level counts split the analyzed groups: en/z has no overrides, 3.kt has only a
    // selector override, and 4.kt has the manual imgAttr.
    EXPECT_EQ(corpus.baselineCandidates, 1);
    EXPECT_EQ(corpus.configurationRequired, 1);
    EXPECT_EQ(corpus.manualAdaptersRequired, 1);

    // A failing group is only its id, its file count and its diagnostic.
    EXPECT_EQ(writeJSON(corpus.entries[2].toJSON(), {.sortedKeys = true}),
              R"({"diagnostic":"noMangaThemesiaClass","fileCount":1,"id":"en\/x"})");
    // The corpus is written without sorted keys and read back, and it must equal the original, so
    // decoding cannot depend on key order.
    const auto value = readJSON(writeJSON(corpus.toJSON(), {}));
    EXPECT_EQ(MangaThemesiaCorpusProfile::fromJSON(JSONField(value)), corpus);
}

// Only a quoted, lowercase "mangathemesia" value of theme matches; a different case, an alt suffix
// or missing quotes all fail, and one matching line among several is enough.
TEST(MangaThemesiaSourceProfiler, RecognisesMangaThemesiaBuildScripts) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"keiyoushi {\n    theme = \"mangathemesia\"\n}", true},
        {"theme = \"madara\"", false},
        {"theme = \"MangaThemesia\"", false},
        {"theme = \"mangathemesiaalt\"", false},
        {"theme = mangathemesia", false},
        {"theme = \"madara\"\ntheme = \"mangathemesia\"", true},
        {"", false},
    };
    for (const auto& [script, expected] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(MangaThemesiaSourceProfiler::isMangaThemesiaBuildManifest({"build.gradle.kts", script}), expected);
    }
    // The script is lexed like source text, so an unclosed string throws the same
    // unterminatedString error that a Kotlin file would.
    EXPECT_EQ(testing::failureOf(
                  [] { MangaThemesiaSourceProfiler::isMangaThemesiaBuildManifest({"b", "theme = \"mangathemesia"}); }),
              "unterminatedString(line: 1)");
}

TEST(MangaThemesiaSourceProfiler, CodesProfilesAsJSON) {
    // The alternative plus a routing override: the manual reason outweighs the configurable one,
    // so the level is manualAdapterRequired.
    const auto profile =
        MangaThemesiaSourceProfiler().profile({source("override val mangaUrlDirectory = \"/s\"", alternative)});
    const auto json = writeJSON(profile.toJSON(), {.sortedKeys = true});
    EXPECT_EQ(json,
              R"({"canGenerateBaselineDefinition":false,"className":"Site","compatibility":"manualAdapterRequired",)"
              R"("inputPaths":["Source.kt"],"overrideNames":["mangaUrlDirectory"],"reasons":["alternateVariant",)"
              R"("routingOverride"],"supertype":"MangaThemesiaAlt"})");
    const auto value = readJSON(json);
    EXPECT_EQ(MangaThemesiaSourceProfile::fromJSON(JSONField(value)), profile);
    // Every reason's raw value reads back as itself.
    for (int i = 0; i <= static_cast<int>(Reason::unknownOverride); ++i) {
        const auto reason = static_cast<Reason>(i);
        EXPECT_EQ(mangaThemesiaCompatibilityReasonFromRaw(rawValue(reason)), reason);
        if (i > 0) {
            // Each reason compares greater than the one before it, so comparison follows the
            // numeric order.
            EXPECT_LT(static_cast<Reason>(i - 1), reason);
        }
    }
    // Raw lookup is case-sensitive, so a capitalised name yields no reason.
    EXPECT_EQ(mangaThemesiaCompatibilityReasonFromRaw("AlternateVariant"), std::nullopt);
}

}  // namespace
}  // namespace karvel
