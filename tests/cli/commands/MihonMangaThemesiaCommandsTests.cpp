/*
 * Runs the MangaThemesia commands of the karvel binary: profiling named files, profiling a
 * repository tree, drafting every baseline candidate of a tree, and printing a site template.
 * Unlike the Madara corpus command, the corpus and drafts commands here keep going past an
 * extension that fails and record it as an entry with its diagnostic. Entries are listed by
 * extension id. The drafts command's one generated draft must equal what the template command
 * prints for the same metadata.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cli/commands/ThemeCommandTesting.h"

namespace karvel {
namespace {

using testing::errorOf;
using testing::fixturePath;
using testing::member;
using testing::outputOf;
using testing::runKarvel;
using testing::usageStart;

TEST(MihonMangaThemesiaCommandsTests, ProfilesTheNamedFiles) {
    const std::string prefs = fixturePath("theme-corpus/src/en/themesiaprefs/ThemesiaPrefs.kt");
    // A path given as absolute is echoed unchanged in inputPaths. Overriding setupPreferenceScreen
    // alone is enough to make the source need a manual adapter.
    EXPECT_EQ(outputOf({"mihon-mangathemesia-profile", prefs}), readJSON(R"({
      "inputPaths" : [")" + prefs + R"("],
      "className" : "ThemesiaPrefs",
      "supertype" : "MangaThemesia",
      "overrideNames" : ["setupPreferenceScreen"],
      "compatibility" : "manualAdapterRequired",
      "reasons" : ["customPreferences"],
      "canGenerateBaselineDefinition" : false
    })"));
    // Paths print with "/" as is.
    EXPECT_NE(runKarvel({"mihon-mangathemesia-profile", prefs}).out.find("\"" + prefs + "\""), std::string::npos);

    // As with the Madara profile, the second argument is the directory the command runs in.
    const auto alt = outputOf({"mihon-mangathemesia-profile", "ThemesiaAlt.kt"},
                              fixturePath("theme-corpus/src/en/themesiaalt"));
    EXPECT_EQ(member(alt, "supertype"), JSONValue("MangaThemesiaAlt"));
    // A class deriving from MangaThemesiaAlt is profiled, with the variant itself given as its
    // reason.
    EXPECT_EQ(member(alt, "reasons"), readJSON(R"(["alternateVariant"])"));

    // Here a file that does not exist has its exact message pinned, the same one the package
    // commands give for a non-regular input.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"theme-corpus/src/en/themesianoclass/ThemesiaNoClass.kt", "noMangaThemesiaClass"},
        {"theme-corpus/src/en/themesialexerror/ThemesiaLexError.kt", "unterminatedString(line: 2)"},
        // A Madara source is no MangaThemesia source.
        {"theme-corpus/src/en/examplescans/ExampleScans.kt", "noMangaThemesiaClass"},
        {"theme-corpus/src/en/themesiaone/missing.kt", "input must be a regular, non-symlink file"},
    };
    for (const auto& [file, expected] : failures) {
        // Streaming the file path identifies which row failed.
        EXPECT_EQ(errorOf({"mihon-mangathemesia-profile", fixturePath(file)}), expected) << file;
    }
    EXPECT_EQ(runKarvel({"mihon-mangathemesia-profile"}).err.rfind(usageStart, 0), 0u);
}

TEST(MihonMangaThemesiaCommandsTests, ProfilesTheMangaThemesiaExtensionsOfARepository) {
    // With no revision operand, the report has no revision key at all, rather than an empty one.
    const auto corpus = outputOf({"mihon-mangathemesia-corpus", fixturePath("theme-corpus")});
    EXPECT_EQ(corpus.find("revision"), nullptr);
    // analyzed plus failedAnalysis gives the 7 entries below. The 5 analysed ones split into 2
    // baseline candidates, 1 needing configuration and 2 needing manual adapters.
    EXPECT_EQ(member(corpus, "analyzed"), JSONValue(5));
    EXPECT_EQ(member(corpus, "failedAnalysis"), JSONValue(2));
    EXPECT_EQ(member(corpus, "baselineCandidates"), JSONValue(2));
    EXPECT_EQ(member(corpus, "configurationRequired"), JSONValue(1));
    EXPECT_EQ(member(corpus, "manualAdaptersRequired"), JSONValue(2));

    // Every MangaThemesia extension by id, no Madara one; failures hold only their
    // id, file count and diagnostic.
    struct Expected {
        std::string id;
        std::string verdictOrDiagnostic;
    };
    // Listed in id order, because entries are compared by index.
    const std::vector<Expected> expected = {
        {"en/themesiaalt", "manualAdapterRequired"},  {"en/themesiahttp", "baselineCandidate"},
        {"en/themesialexerror", "unterminatedString(line: 2)"}, {"en/themesianoclass", "noMangaThemesiaClass"},
        {"en/themesiaone", "baselineCandidate"},     {"en/themesiaprefs", "manualAdapterRequired"},
        {"en/themesiarouting", "configurationRequired"},
    };
    const auto& entries = member(corpus, "entries").array();
    // ASSERT rather than EXPECT, so the loop never indexes past a shorter entries array.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& entry = entries[i];
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(member(entry, "id"), JSONValue(expected[i].id));
        EXPECT_EQ(member(entry, "fileCount"), JSONValue(1));
        // find returns a pointer that is null when the key is absent. An analysed entry carries a
        // profile and no diagnostic, and a failed one has exactly three members: id, fileCount and
        // diagnostic.
        if (const JSONValue* profile = entry.find("profile")) {
            EXPECT_EQ(member(*profile, "compatibility"), JSONValue(expected[i].verdictOrDiagnostic));
            EXPECT_EQ(entry.find("diagnostic"), nullptr);
        } else {
            EXPECT_EQ(member(entry, "diagnostic"), JSONValue(expected[i].verdictOrDiagnostic));
            EXPECT_EQ(entry.object().size(), 3u);
        }
    }
    // entries[6] is en/themesiarouting. Its two override reasons give it the configurationRequired
    // verdict.
    EXPECT_EQ(member(member(entries[6], "profile"), "reasons"), readJSON(R"(["routingOverride", "selectorOverride"])"));

    EXPECT_EQ(member(outputOf({"mihon-mangathemesia-corpus", fixturePath("theme-corpus"), "r3"}), "revision"),
              JSONValue("r3"));
    // A tree without MangaThemesia extensions is no corpus.
    EXPECT_EQ(errorOf({"mihon-mangathemesia-corpus", fixturePath("theme-corpus-broken")}),
              "corpus must be a regular Keiyoushi-style repository tree within tooling limits");
    EXPECT_EQ(runKarvel({"mihon-mangathemesia-corpus", "a", "b", "c"}).err.rfind(usageStart, 0), 0u);
}

TEST(MihonMangaThemesiaCommandsTests, DraftsEveryBaselineCandidate) {
    // Of the 2 baseline candidates, 1 yields a draft and 1 fails generation.
    const auto report = outputOf({"mihon-mangathemesia-drafts", fixturePath("theme-corpus"), "r9"});
    EXPECT_EQ(member(report, "revision"), JSONValue("r9"));
    EXPECT_EQ(member(report, "baselineCandidates"), JSONValue(2));
    EXPECT_EQ(member(report, "generatedDrafts"), JSONValue(1));
    EXPECT_EQ(member(report, "failedGeneration"), JSONValue(1));

    // Each entry without its draft: id, verdict, diagnostic.
    const char* const overridden = R"(, "diagnostic" : "baseline behavior is overridden"})";
    const std::vector<std::string> expected = {
        std::string(R"({"id" : "en/themesiaalt", "compatibility" : "manualAdapterRequired")") + overridden,
        R"({"id" : "en/themesiahttp", "compatibility" : "baselineCandidate", "diagnostic" : "invalidBaseURL"})",
        R"j({"id" : "en/themesialexerror", "diagnostic" : "unterminatedString(line: 2)"})j",
        R"({"id" : "en/themesianoclass", "diagnostic" : "noMangaThemesiaClass"})",
        R"({"id" : "en/themesiaone", "compatibility" : "baselineCandidate"})",
        std::string(R"({"id" : "en/themesiaprefs", "compatibility" : "manualAdapterRequired")") + overridden,
        std::string(R"({"id" : "en/themesiarouting", "compatibility" : "configurationRequired")") + overridden,
    };
    const auto& entries = member(report, "entries").array();
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Every member except generated is copied, so the comparison covers id, compatibility and
        // diagnostic while the large draft is checked separately below.
        JSONValue::Object withoutDraft;
        for (const auto& [key, value] : entries[i].object()) {
            if (key != "generated") withoutDraft.emplace_back(key, value);
        }
        EXPECT_EQ(JSONValue::object(std::move(withoutDraft)), readJSON(expected[i]));
    }

    // The one draft: the build script's facts and the template of the same site.
    const auto& generated = member(entries[4], "generated");
    EXPECT_EQ(member(generated, "metadata"), readJSON(R"({
      "name" : "Themesia One", "language" : "en", "baseURL" : "https://themesia-one.test", "versionCode" : 1
    })"));
    // The drafts command builds the same definition that the template command prints from the
    // metadata's name, language and baseURL.
    EXPECT_EQ(member(generated, "draft"),
              outputOf({"mangathemesia-template", "Themesia One", "en", "https://themesia-one.test"}));

    // Dropping the revision changes neither the entry count nor anything except the revision key.
    EXPECT_EQ(member(outputOf({"mihon-mangathemesia-drafts", fixturePath("theme-corpus")}), "entries").array().size(),
              7u);
    EXPECT_EQ(outputOf({"mihon-mangathemesia-drafts", fixturePath("theme-corpus")}).find("revision"), nullptr);
    EXPECT_EQ(errorOf({"mihon-mangathemesia-drafts", fixturePath("theme-corpus-broken")}),
              "corpus must be a regular Keiyoushi-style repository tree within tooling limits");
    EXPECT_EQ(runKarvel({"mihon-mangathemesia-drafts"}).err.rfind(usageStart, 0), 0u);
}

TEST(MihonMangaThemesiaCommandsTests, PrintsTheTemplateOfASite) {
    // This template is schema version 6, against 4 for the Madara template.
    const auto draft = outputOf({"mangathemesia-template", "Themesia One", "en", "https://themesia-one.test/"});
    const auto& definition = member(draft, "definition");
    EXPECT_EQ(member(definition, "schemaVersion"), JSONValue(6));
    const auto& search = member(definition, "search");
    // Search is a GET to the base URL plus "manga/", with page and title passed as query
    // placeholders. Unlike the Madara template, there is no pageSize.
    EXPECT_EQ(member(search, "endpoint"), readJSON(R"({
      "url" : "https://themesia-one.test/manga/", "method" : "GET", "query" : {"page" : "{page}", "title" : "{query}"},
      "headers" : {}, "timeout" : 30
    })"));
    EXPECT_EQ(search.find("pageSize"), nullptr);
    EXPECT_EQ(member(search, "nextPage"), JSONValue("div.pagination .next, div.hpage .r"));
    EXPECT_EQ(member(search, "records"), JSONValue(".utao .uta .imgu, .listupd .bs .bsx, .listo .bs .bsx"));
    const auto& manga = member(definition, "manga");
    EXPECT_EQ(member(manga, "record"), JSONValue("div.bigcontent, div.animefull, div.main-info, div.postbody"));
    EXPECT_EQ(member(manga, "preserveInputID"), JSONValue(true));
    // The manga mapping has no alternativeTitles and no status member.
    EXPECT_EQ(member(manga, "manga").find("alternativeTitles"), nullptr);
    EXPECT_EQ(member(manga, "manga").find("status"), nullptr);
    EXPECT_EQ(member(member(definition, "chapters"), "records"),
              JSONValue("div.bxcl li, div.cl li, #chapterlist li, ul li:has(div.chbox):has(div.eph-num)"));
    const auto& pages = member(definition, "pages");
    EXPECT_EQ(member(pages, "records"), JSONValue("div#readerarea img"));
    EXPECT_EQ(member(pages, "page"),
              readJSON(R"({"imageURL" : {"attributes" : ["abs:data-lazy-src", "abs:data-src", "abs:data-cfsrc", "abs:src"]}})"));
    // When no page images are found, the script fallback reads image records at sources.0.images
    // from the script text after the ts_reader.run( marker.
    EXPECT_EQ(member(pages, "scriptFallback"),
              readJSON(R"({"imageURL":{"path":""},"marker":"ts_reader.run(","records":"sources.0.images"})"));
    EXPECT_EQ(member(member(draft, "manifestDraft"), "idCandidate"), JSONValue("en.themesiaone"));
    // Printed with "/" as is.
    EXPECT_NE(runKarvel({"mangathemesia-template", "Themesia One", "en", "https://themesia-one.test/"})
                  .out.find("\"https://themesia-one.test/manga/\""),
              std::string::npos);
    // Equal arguments, equal drafts.
    EXPECT_EQ(outputOf({"mangathemesia-template", "Themesia One", "en", "https://themesia-one.test/"}), draft);

    // The same check order holds here: a blank name hides the bad language, and a bad language
    // hides the http URL.
    const std::vector<std::pair<std::vector<std::string>, std::string>> failures = {
        {{"   ", "pt_BR", "http://x.test/"}, "invalidName"},
        {{"X", "pt_BR", "http://x.test/"}, "invalidLanguage"},
        {{"X", "en", "http://x.test/"}, "invalidBaseURL"},
    };
    for (const auto& [operands, expected] : failures) {
        std::vector<std::string> arguments = {"mangathemesia-template"};
        arguments.insert(arguments.end(), operands.begin(), operands.end());
        // operands[0] and operands[1] tell the rows apart, since two of them share the same URL.
        EXPECT_EQ(errorOf(arguments), expected) << operands[0] << operands[1];
    }
    // Text that is no URL at all, and a wrong count, are the usage error.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"mangathemesia-template", "X", "en", ""},
          std::vector<std::string>{"mangathemesia-template", "X", "en", "https://a b.test/"},
          std::vector<std::string>{"mangathemesia-template", "X", "en", "https://x.test/", "more"}}) {
        // The last row passes five operands, one too many, and is still the usage error.
        const auto result = runKarvel(arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err.rfind(usageStart, 0), 0u) << result.err;
    }
}

}  // namespace
}  // namespace karvel
