/*
 * Checks MadaraSourceProfiler, which reads the Kotlin inputs of a source, finds the class built on
 * Madara or MadaraNoAjax, and rates it baselineCandidate, configurationRequired or
 * manualAdapterRequired with a sorted list of reasons. The tests cover classification by override,
 * the reported class, supertype, override names and paths, how several files and several theme
 * classes combine, the failures that stop a profile, corpus profiling with its counts and
 * ordering, recognition of Madara build scripts, and the JSON round trip of profiles and corpora.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/MadaraSourceProfiler.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"
#include "cli/CLITestSupport.h"

namespace karvel {
namespace {

using Reason = MadaraCompatibilityReason;

/// A Madara source whose class body is `body`.
MihonSourceInput source(const std::string& body, const std::string& supertype = "Madara(\"S\", \"https://s.test\", \"en\")") {
    return {"Source.kt", "package x\n\nclass Site : " + supertype + " {\n" + body + "\n}\n"};
}

// Captures the failure text of profiling these inputs with a fresh profiler.
std::string failureOf(const std::vector<MihonSourceInput>& inputs) {
    return testing::failureOf([&] { MadaraSourceProfiler().profile(inputs); });
}

TEST(MadaraSourceProfiler, ClassifiesOverridesByCategory) {
    struct Case {
        std::string body;
        std::string supertype;
        MadaraCompatibility compatibility;
        std::vector<Reason> reasons;
    };
    const std::string madara = "Madara(\"S\", \"https://s.test\", \"en\")";
    const std::string noAjax = "MadaraNoAjax(\"S\", \"https://s.test\", \"en\")";
    // supportsLatest, filterNonMangaItems, mangaSubString and chapterDateFormat leave a baseline
    // candidate even with a non-literal value such as x; selector literals ask for configuration;
    // functions, chapterMode and the MadaraNoAjax supertype ask for a manual adapter.
    const std::vector<Case> cases = {
        {"", madara, MadaraCompatibility::baselineCandidate, {}},
        {"override val supportsLatest = false\noverride val filterNonMangaItems = false", madara,
         MadaraCompatibility::baselineCandidate, {}},
        {"override val mangaSubString = \"series\"\noverride val chapterDateFormat = x", madara,
         MadaraCompatibility::baselineCandidate, {}},
        {"override val pageListParseSelector = \"img\"\noverride val chapterListSelector = \"li\"", madara,
         MadaraCompatibility::configurationRequired, {Reason::selectorOverride}},
        {"", noAjax, MadaraCompatibility::manualAdapterRequired, {Reason::nonAjaxVariant}},
        {"override val chapterMode = 1", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::alternateChapterMode}},
        {"override fun somethingElse() = 1", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::unknownOverride}},
        {"override fun processThumbnail() = 1", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::customImageHandling}},
        {"override val client = c\noverride fun rateLimit() = 1", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::customNetworking}},
        {"override fun parseDetails() = 1", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::customDetails}},
        {"override fun parsePages() = 1", madara, MadaraCompatibility::manualAdapterRequired, {Reason::customPages}},
        {"override fun fetchChapters() = 1", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::customChapters}},
        // Sorted by raw value, whatever order the overrides come in.
        {"override val x = 1\noverride val searchCardSelector = \"a\"\noverride fun parseArchive() = 1", noAjax,
         MadaraCompatibility::manualAdapterRequired,
         {Reason::customSearch, Reason::nonAjaxVariant, Reason::selectorOverride, Reason::unknownOverride}},
        // Names compare exactly.
        {"override val SupportsLatest = true", madara, MadaraCompatibility::manualAdapterRequired,
         {Reason::unknownOverride}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body + " / " + c.supertype);
        // Each case profiles a single input built from its body and supertype.
        const auto profile = MadaraSourceProfiler().profile({source(c.body, c.supertype)});
        EXPECT_EQ(profile.compatibility, c.compatibility);
        EXPECT_EQ(profile.reasons, c.reasons);
        // canGenerateBaselineDefinition is expected to hold exactly when the compatibility is
        // baselineCandidate.
        EXPECT_EQ(profile.canGenerateBaselineDefinition, c.compatibility == MadaraCompatibility::baselineCandidate);
    }
}

TEST(MadaraSourceProfiler, ReportsTheClassAndItsOverrides) {
    const auto profile = MadaraSourceProfiler().profile({source(
        "    override val supportsLatest = false\n    override fun chapterListParse(r: Response) = x\n"
        "    override val supportsLatest = true\n    override fun headersBuilder() = h\n")});
    // Only the class name is reported, and supertype is the bare theme name without its
    // constructor arguments.
    EXPECT_EQ(profile.className, "Site");
    EXPECT_EQ(profile.supertype, "Madara");
    // overrideNames comes out sorted by name, with the repeated supportsLatest listed once.
    EXPECT_EQ(profile.overrideNames, (std::vector<std::string>{"chapterListParse", "headersBuilder", "supportsLatest"}));
    EXPECT_EQ(profile.inputPaths, std::vector<std::string>{"Source.kt"});

    // A class naming both theme classes is the variant.
    const auto both = MadaraSourceProfiler().profile({{"A.kt", "class Both : Madara, MadaraNoAjax {}"}});
    // Although Madara is listed first, the profile reports MadaraNoAjax and only the
    // nonAjaxVariant reason.
    EXPECT_EQ(both.supertype, "MadaraNoAjax");
    EXPECT_EQ(both.reasons, std::vector<Reason>{Reason::nonAjaxVariant});
}

TEST(MadaraSourceProfiler, JoinsTheFilesInInputOrder) {
    const MihonSourceInput helper{"b/Interceptors.kt", "class Limits : Interceptor {\n    override fun intercept() = 1\n}\n"};
    const MihonSourceInput first{"c/First.kt", "class First : Madara(\"A\", \"https://a.test\", \"en\")\n"};
    const MihonSourceInput second{"a/Second.kt",
                                  "class Second : MadaraNoAjax(\"B\", \"https://b.test\", \"en\") {\n"
                                  "    override val chapterMode = 1\n}\n"};

    // The theme class of a later file is found; paths come out sorted whatever the input order.
    const auto profile = MadaraSourceProfiler().profile({helper, first});
    EXPECT_EQ(profile.className, "First");
    // inputPaths lists every input, the helper's path included, sorted by path.
    EXPECT_EQ(profile.inputPaths, (std::vector<std::string>{"b/Interceptors.kt", "c/First.kt"}));
    // Swapping the inputs gives an equal profile, so the helper file's position plays no part.
    EXPECT_EQ(MadaraSourceProfiler().profile({first, helper}), profile);

    // Of two theme classes the first in input order wins.
    EXPECT_EQ(MadaraSourceProfiler().profile({first, second}).className, "First");
    const auto secondFirst = MadaraSourceProfiler().profile({second, first});
    EXPECT_EQ(secondFirst.className, "Second");
    EXPECT_EQ(secondFirst.inputPaths, (std::vector<std::string>{"a/Second.kt", "c/First.kt"}));
}

TEST(MadaraSourceProfiler, PassesOnWhatStopsTheProfile) {
    EXPECT_EQ(failureOf({}), "noInput");
    // A supertype other than the theme classes gives noMadaraClass.
    EXPECT_EQ(failureOf({{"X.kt", "class X : ParsedHttpSource() {}"}}), "noMadaraClass");
    // Only supertypes count, not a class named after the theme.
    EXPECT_EQ(failureOf({{"X.kt", "class Madara : HttpSource() {}"}}), "noMadaraClass");
    EXPECT_EQ(failureOf({{"X.kt", "class X : Madara(\n\"open\n"}}), "unterminatedString(line: 2)");
    // 129 copies of one input exceed the limit of 128 inputs.
    EXPECT_EQ(failureOf(std::vector<MihonSourceInput>(129, source(""))), "tooManyInputs(maximum: 128)");
}

TEST(MadaraSourceProfiler, ProfilesACorpusSortedByID) {
    const MadaraSourceProfiler profiler;
    // With no groups the corpus has no profiles, no revision and zero counts, and its JSON still
    // writes the three counts and an empty profiles array.
    const auto empty = profiler.profileCorpus({}, std::nullopt);
    EXPECT_TRUE(empty.profiles.empty());
    EXPECT_FALSE(empty.revision);
    EXPECT_EQ(empty.baselineCandidates + empty.configurationRequired + empty.manualAdaptersRequired, 0);
    EXPECT_EQ(writeJSON(empty.toJSON(), {.sortedKeys = true}),
              R"({"baselineCandidates":0,"configurationRequired":0,"manualAdaptersRequired":0,"profiles":[]})");

    // Each group has one input whose class extends a bare Madara, and its third member is left
    // empty.
    const auto group = [](std::string id, std::string path, std::string body) {
        return MihonCorpusGroup{std::move(id), {{std::move(path), "class S : Madara {\n" + body + "\n}\n"}}, std::nullopt};
    };
    const std::vector<MihonCorpusGroup> groups = {
        group("pt/b", "3.kt", "override val pageListParseSelector = \"x\""),
        group("en/z", "1.kt", ""),
        group("pt/b", "4.kt", "override fun imageRequest() = 1"),
        group("en/a", "2.kt", ""),
    };
    // The revision passed here is copied to the corpus as given.
    const auto corpus = profiler.profileCorpus(groups, "r7");
    EXPECT_EQ(corpus.revision, "r7");
    ASSERT_EQ(corpus.profiles.size(), 4u);
    // By id, equal ids in the order given.
    EXPECT_EQ(corpus.profiles[0].inputPaths, std::vector<std::string>{"2.kt"});
    EXPECT_EQ(corpus.profiles[1].inputPaths, std::vector<std::string>{"1.kt"});
    EXPECT_EQ(corpus.profiles[2].inputPaths, std::vector<std::string>{"3.kt"});
    EXPECT_EQ(corpus.profiles[3].inputPaths, std::vector<std::string>{"4.kt"});
    // The two empty bodies are baseline candidates, the selector literal in 3.kt needs
    // configuration, and the imageRequest function in 4.kt needs a manual adapter.
    EXPECT_EQ(corpus.baselineCandidates, 2);
    EXPECT_EQ(corpus.configurationRequired, 1);
    EXPECT_EQ(corpus.manualAdaptersRequired, 1);

    // One failing group fails the corpus.
    auto broken = groups;
    // The added group has no Madara class, and profileCorpus raises its noMadaraClass failure
    // instead of returning a partial corpus.
    broken.push_back(MihonCorpusGroup{"en/x", {{"x.kt", "class X : HttpSource"}}, std::nullopt});
    EXPECT_EQ(testing::failureOf([&] { profiler.profileCorpus(broken, std::nullopt); }), "noMadaraClass");
}

TEST(MadaraSourceProfiler, RecognisesMadaraBuildScripts) {
    // A script matches when some line assigns, with a single equals sign on the same line, a
    // string literal equal to madara or madaralegacy after the text theme; case matters, and the
    // last case shows that any matching assignment counts, not only the first.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"keiyoushi {\n    theme = \"madara\"\n}", true},
        {"keiyoushi { theme = \"madaralegacy\" }", true},
        {"theme = \"Madara\"", false},
        {"theme = \"mangathemesia\"", false},
        {"theme = madara", false},
        {"theme == \"madara\"", false},
        {"theme =\n\"madara\"", false},
        {"themes = \"madara\"", false},
        {"\"theme\" = \"madara\"", true},  // the first two by their text, whatever their kind
        {"theme = ", false},
        {"", false},
        {"theme = \"other\"\ntheme = \"madara\"", true},
    };
    for (const auto& [script, expected] : cases) {
        SCOPED_TRACE(script);
        EXPECT_EQ(MadaraSourceProfiler::isMadaraBuildManifest({"build.gradle.kts", script}), expected);
    }
    EXPECT_EQ(testing::failureOf([] { MadaraSourceProfiler::isMadaraBuildManifest({"b", "theme = \"madara"}); }),
              "unterminatedString(line: 1)");
}

TEST(MadaraSourceProfiler, CodesProfilesAsJSON) {
    const auto profile = MadaraSourceProfiler().profile(
        {source("override val altNameSelector = \"a\"", "MadaraNoAjax(\"S\", \"https://s.test\", \"en\")")});
    // The MadaraNoAjax supertype together with a selector literal gives manualAdapterRequired with
    // both reasons, so canGenerateBaselineDefinition is false.
    const auto json = writeJSON(profile.toJSON(), {.sortedKeys = true});
    EXPECT_EQ(json,
              R"({"canGenerateBaselineDefinition":false,"className":"Site","compatibility":"manualAdapterRequired",)"
              R"("inputPaths":["Source.kt"],"overrideNames":["altNameSelector"],"reasons":["nonAjaxVariant",)"
              R"("selectorOverride"],"supertype":"MadaraNoAjax"})");
    const auto value = readJSON(json);
    // Decoding the written text gives back an equal profile.
    EXPECT_EQ(MadaraSourceProfile::fromJSON(JSONField(value)), profile);

    // A default profile with only a reason set must round-trip as well.
    MadaraSourceProfile bare;
    bare.reasons = {Reason::noMadaraClass};
    const auto bareValue = readJSON(writeJSON(bare.toJSON(), {}));
    EXPECT_EQ(MadaraSourceProfile::fromJSON(JSONField(bareValue)), bare);
    // The class name that was never set is left out of the JSON.
    EXPECT_FALSE(bareValue.find("className"));

    // The counts 1, 2 and 3 do not match the two profiles, yet the corpus decodes equal, so
    // fromJSON keeps the stored counts instead of recounting.
    MadaraCorpusProfile corpus{"r1", {profile, bare}, 1, 2, 3};
    const auto corpusValue = readJSON(writeJSON(corpus.toJSON(), {}));
    EXPECT_EQ(MadaraCorpusProfile::fromJSON(JSONField(corpusValue)), corpus);
}

}  // namespace
}  // namespace karvel
