/*
 * Checks MangaThemesiaDraftGenerator, which profiles each corpus group built on MangaThemesia and,
 * for baseline candidates, reads the group's build script to produce a draft, recording a
 * diagnostic wherever it stops. The report holds one entry per group sorted by id, keeps the
 * revision, and counts baseline candidates, generated drafts and failed generations. The tests
 * trace each way an entry can end, the ordering of equal ids, the JSON round trip, and one draft
 * passed through MangaThemesiaDevelopmentManifestFactory.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "mihon-migration/MangaThemesiaDevelopmentManifestFactory.h"
#include "mihon-migration/MangaThemesiaDraftGenerator.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

/// A build script of the theme for a site.
MihonSourceInput buildScript(const std::string& name, const std::string& baseURL) {
    // The script fixes versionCode 2, lang "en" and theme mangathemesia, and places the given name
    // and baseUrl inside a source block.
    return {"build.gradle.kts", "keiyoushi {\n    versionCode = 2\n    theme = \"mangathemesia\"\n    source {\n"
                                "        name = \"" + name + "\"\n        lang = \"en\"\n        baseUrl = \"" +
                                    baseURL + "\"\n    }\n}\n"};
}

/// A group whose class is built on MangaThemesia with `body`, and with `script`.
MihonCorpusGroup group(std::string id, const std::string& body, std::optional<MihonSourceInput> script) {
    // Each group has one input S.kt whose class extends MangaThemesia with the given body, plus
    // the optional build script as its third member.
    return {std::move(id), {{"S.kt", "class S : MangaThemesia(\"S\", \"https://s.test\", \"en\") {\n" + body + "\n}\n"}},
            std::move(script)};
}

TEST(MangaThemesiaDraftGenerator, GivesEveryGroupADraftOrADiagnostic) {
    const std::vector<MihonCorpusGroup> groups = {
        group("en/one", "", buildScript("Themesia One", "https://themesia-one.test")),
        group("en/scriptless", "", std::nullopt),
        group("en/routing", "override val mangaUrlDirectory = \"/series\"", buildScript("R", "https://r.test")),
        group("en/alt", "override val imgAttr = 1", buildScript("A", "https://a.test")),
        MihonCorpusGroup{"en/noclass", {{"X.kt", "class X : ParsedHttpSource()"}}, buildScript("X", "https://x.test")},
        group("en/http", "", buildScript("H", "http://h.test")),
        group("en/blockless", "", MihonSourceInput{"build.gradle.kts", "plugins {}\n"}),
        group("en/unreadable", "", MihonSourceInput{"build.gradle.kts", "keiyoushi {\n theme = \"open\n}\n"}),
        group("en/badname", "", buildScript(" ", "https://b.test")),
    };
    const auto report = MangaThemesiaDraftGenerator().generate(groups, "r2");
    EXPECT_EQ(report.revision, "r2");

    struct Expected {
        std::string id;
        std::optional<MangaThemesiaCompatibility> compatibility;
        std::string diagnostic;  // empty: a draft
    };
    using C = MangaThemesiaCompatibility;
    // Groups that are not baseline candidates get a fixed diagnostic instead of a draft, a group
    // with no theme class has no compatibility at all, and baseline candidates fail on the
    // script's or factory's own error, such as invalidBaseURL for the http URL or the line of the
    // unclosed string.
    const std::vector<Expected> expected = {
        {"en/alt", C::manualAdapterRequired, "baseline behavior is overridden"},
        {"en/badname", C::baselineCandidate, "invalidName"},
        {"en/blockless", C::baselineCandidate, "missingKeiyoushiBlock"},
        {"en/http", C::baselineCandidate, "invalidBaseURL"},
        {"en/noclass", std::nullopt, "noMangaThemesiaClass"},
        {"en/one", C::baselineCandidate, ""},
        {"en/routing", C::configurationRequired, "baseline behavior is overridden"},
        {"en/scriptless", C::baselineCandidate, "build manifest is unavailable"},
        {"en/unreadable", C::baselineCandidate, "unterminatedString(line: 2)"},
    };
    ASSERT_EQ(report.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& entry = report.entries[i];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(entry.id, expected[i].id);
        EXPECT_EQ(entry.compatibility, expected[i].compatibility);
        EXPECT_EQ(entry.diagnostic.value_or(""), expected[i].diagnostic);
        // An entry holds a draft exactly when it has no diagnostic.
        EXPECT_EQ(entry.generated.has_value(), expected[i].diagnostic.empty());
    }
    // The six baseline candidates are badname, blockless, http, one, scriptless and unreadable;
    // one yields a draft and the other five count as failed, while alt, routing and noclass enter
    // neither count.
    EXPECT_EQ(report.baselineCandidates, 6);
    EXPECT_EQ(report.generatedDrafts, 1);
    EXPECT_EQ(report.failedGeneration, 5);

    // A group without a profile is only its id and its diagnostic.
    EXPECT_EQ(writeJSON(report.entries[4].toJSON(), {.sortedKeys = true}),
              R"({"diagnostic":"noMangaThemesiaClass","id":"en\/noclass"})");
    const auto value = readJSON(writeJSON(report.toJSON(), {}));
    // The whole report survives a trip through JSON unchanged.
    EXPECT_EQ(MangaThemesiaDraftReport::fromJSON(JSONField(value)), report);
}

TEST(MangaThemesiaDraftGenerator, DraftsFromTheBuildScript) {
    const auto report = MangaThemesiaDraftGenerator().generate(
        {group("en/themesiaone", "override val supportsLatest = false",
               buildScript("Themesia One", "https://themesia-one.test"))},
        std::nullopt);
    ASSERT_EQ(report.entries.size(), 1u);
    ASSERT_TRUE(report.entries[0].generated);
    const auto& generated = *report.entries[0].generated;
    EXPECT_EQ(generated.metadata.name, "Themesia One");
    EXPECT_EQ(generated.metadata.versionCode, 2);
    EXPECT_EQ(generated.draft.definition.search.endpoint.url, "https://themesia-one.test/manga/");
    EXPECT_FALSE(report.entries[0].diagnostic);
    EXPECT_FALSE(report.revision);
    // With no revision the report's JSON has no revision key at all.
    EXPECT_EQ(report.toJSON().find("revision"), nullptr);

    // The draft runs under its development manifest, which the validator accepts.
    const auto manifest = MangaThemesiaDevelopmentManifestFactory().make(generated);
    // The development manifest prefixes the idCandidate with "development." and places its source
    // URL under the base URL's .well-known path.
    EXPECT_EQ(manifest.id, "development.en.themesiaone");
    EXPECT_EQ(manifest.sourceURL.text(), "https://themesia-one.test/.well-known/tessarine-development-source");
}

TEST(MangaThemesiaDraftGenerator, SortsGroupsByIDAndKeepsEqualIDsInOrder) {
    const auto empty = MangaThemesiaDraftGenerator().generate({}, std::nullopt);
    // An empty corpus still writes all three counts and an empty entries array.
    EXPECT_EQ(writeJSON(empty.toJSON(), {.sortedKeys = true}),
              R"({"baselineCandidates":0,"entries":[],"failedGeneration":0,"generatedDrafts":0})");

    const auto report = MangaThemesiaDraftGenerator().generate(
        {
            group("pt/b", "", buildScript("First", "https://first.test")),
            group("en/z", "override val seriesTitleSelector = \"h1\"", std::nullopt),
            group("pt/b", "", buildScript("Second", "https://second.test")),
            group("en/a", "", std::nullopt),
        },
        std::nullopt);
    std::vector<std::string> order;
    for (const auto& entry : report.entries) {
        // Appending the draft's name tells the two pt/b entries apart, so the check shows that
        // equal ids keep their input order.
        order.push_back(entry.id + (entry.generated ? ":" + entry.generated->metadata.name : ""));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"en/a", "en/z", "pt/b:First", "pt/b:Second"}));
    // en/z overrides seriesTitleSelector and is no baseline candidate; en/a is one but has no
    // script, so three candidates give two drafts and one failure.
    EXPECT_EQ(report.baselineCandidates, 3);
    EXPECT_EQ(report.generatedDrafts, 2);
    EXPECT_EQ(report.failedGeneration, 1);
}

}  // namespace
}  // namespace karvel
