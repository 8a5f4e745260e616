/*
 * Runs the Madara-theme commands of the karvel binary end to end: profiling named Kotlin files,
 * profiling every extension of a repository tree, drafting one extension, and printing a site
 * template. outputOf gives the parsed JSON of standard output, errorOf gives the diagnostic text,
 * and runKarvel gives the raw out, err and exit status. Fixtures under theme-corpus hold
 * well-formed extensions, and those under theme-corpus-broken hold extensions that fail. A usage
 * failure is recognised by err beginning with usageStart.
 */
#include <gtest/gtest.h>

#include <string>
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

// The files are given in the order Source.kt, Interceptors.kt and printed as Interceptors.kt,
// Source.kt, so inputPaths come out sorted rather than in argument order.
TEST(MihonMadaraCommandsTests, ProfilesTheNamedFiles) {
    // The second argument is the directory the command runs in, so the bare file names resolve
    // against the twofiles fixture and are echoed relative.
    const auto profile = outputOf({"mihon-madara-profile", "Source.kt", "Interceptors.kt"},
                                  fixturePath("theme-corpus/src/en/twofiles"));
    // The two files yield one class, TwoFiles. Its single override, mangaSubString, leaves no
    // reasons, so it stays a baseline candidate that can generate a definition.
    EXPECT_EQ(profile, readJSON(R"({
      "inputPaths" : ["Interceptors.kt", "Source.kt"],
      "className" : "TwoFiles",
      "supertype" : "Madara",
      "overrideNames" : ["mangaSubString"],
      "compatibility" : "baselineCandidate",
      "reasons" : [],
      "canGenerateBaselineDefinition" : true
    })"));

    const std::string custom = fixturePath("theme-corpus/src/en/customchapters/CustomChapters.kt");
    // One file can collect several reasons. The expected list is in alphabetical order, so the
    // comparison also pins the order in which reasons are printed.
    EXPECT_EQ(member(outputOf({"mihon-madara-profile", custom}), "reasons"),
              readJSON(R"(["alternateChapterMode", "customChapters", "customImageHandling", "customNetworking",)"
                       R"( "unknownOverride"])"));
    // Paths print with "/" as is.
    const auto result = runKarvel({"mihon-madara-profile", custom});
    // The raw output must contain the absolute path quoted exactly as given, so the JSON writer
    // must not escape "/" as "\/".
    EXPECT_NE(result.out.find("\"" + custom + "\""), std::string::npos);

    // A file with no class deriving from Madara is reported by name, while a lexer failure carries
    // the line it happened on.
    EXPECT_EQ(errorOf({"mihon-madara-profile", fixturePath("theme-corpus-broken/src/en/notheme/NoTheme.kt")}),
              "noMadaraClass");
    EXPECT_EQ(errorOf({"mihon-madara-profile", fixturePath("theme-corpus-broken/src/en/lexerror/LexError.kt")}),
              "unterminatedString(line: 2)");
    // A path that does not exist only has to produce some diagnostic here; its exact text is not
    // pinned.
    EXPECT_EQ(errorOf({"mihon-madara-profile", fixturePath("theme-corpus/src/en/twofiles/missing.kt")}).empty(), false);
    // rfind(usageStart, 0) == 0 holds only when err begins with usageStart, and a profile with no
    // file operand is that usage error.
    EXPECT_EQ(runKarvel({"mihon-madara-profile"}).err.rfind(usageStart, 0), 0u);
}

// The three verdict counts add up to the ten profiles listed below: 5 baseline candidates, 3
// needing configuration and 2 needing manual adapters.
TEST(MihonMadaraCommandsTests, ProfilesTheMadaraExtensionsOfARepository) {
    const auto corpus = outputOf({"mihon-madara-corpus", fixturePath("theme-corpus"), "r1"});
    EXPECT_EQ(member(corpus, "revision"), JSONValue("r1"));
    EXPECT_EQ(member(corpus, "baselineCandidates"), JSONValue(5));
    EXPECT_EQ(member(corpus, "configurationRequired"), JSONValue(3));
    EXPECT_EQ(member(corpus, "manualAdaptersRequired"), JSONValue(2));

    // One profile per extension, by id: each profile's class tells which.
    std::vector<std::string> classes;
    for (const auto& profile : member(corpus, "profiles").array()) classes.push_back(member(profile, "className").string());
    // The ids sort "en/..." before "pt/...", so LeituraMagica, whose extension lives at
    // pt/exemplo, comes last even though its class name would sort earlier.
    EXPECT_EQ(classes, (std::vector<std::string>{"Ajaxless", "Bodyless", "CustomChapters", "ExampleScans", "FilterOnly",
                                                 "NonLiteral", "SelectorScans", "TwoFiles", "UnsupportedSelector",
                                                 "LeituraMagica"}));
    // Index 7 is TwoFiles in the list above. In corpus mode its inputPaths are absolute, formed as
    // the group directory plus the file name, and still sorted.
    const auto& twoFiles = member(corpus, "profiles").array()[7];
    const std::string directory = fixturePath("theme-corpus") + "/src/en/twofiles/";
    EXPECT_EQ(member(twoFiles, "inputPaths"),
              readJSON("[\"" + directory + "Interceptors.kt\", \"" + directory + "Source.kt\"]"));

    // Without a revision there is no revision key.
    EXPECT_EQ(outputOf({"mihon-madara-corpus", fixturePath("theme-corpus")}).find("revision"), nullptr);

    // The first failing extension ends the command.
    EXPECT_EQ(errorOf({"mihon-madara-corpus", fixturePath("theme-corpus-broken")}), "unterminatedString(line: 2)");
    // A tree without Madara extensions is no corpus.
    testing::TemporaryDirectory directoryWithoutMadara;
    // The build script names a different theme, so the tree has no Madara extension, and the
    // corpus and draft commands both reject it with the same message.
    directoryWithoutMadara.write("src/en/other/build.gradle.kts", "keiyoushi { theme = \"mangathemesia\" }\n");
    EXPECT_EQ(errorOf({"mihon-madara-corpus", directoryWithoutMadara.path()}),
              "corpus must be a regular Keiyoushi-style repository tree within tooling limits");
    EXPECT_EQ(errorOf({"mihon-madara-draft", directoryWithoutMadara.path(), "en/other"}),
              "corpus must be a regular Keiyoushi-style repository tree within tooling limits");
    // The corpus command takes a tree and an optional revision, so three operands is a usage
    // error.
    EXPECT_EQ(runKarvel({"mihon-madara-corpus", "a", "b", "c"}).err.rfind(usageStart, 0), 0u);
}

TEST(MihonMadaraCommandsTests, DraftsOneExtension) {
    const std::string root = fixturePath("theme-corpus");
    // An extension is picked by its "language/directory" id under the repository root.
    const auto selector = outputOf({"mihon-madara-draft", root, "en/selectorscans"});
    const auto& definition = member(selector, "definition");
    EXPECT_EQ(member(member(definition, "pages"), "records"), JSONValue("div.page-break img"));
    // The selectorscans draft has ten form fields, two fewer than the twelve of the plain template
    // checked in PrintsTheTemplateOfASite.
    EXPECT_EQ(member(member(member(definition, "search"), "endpoint"), "form").object().size(), 10u);
    EXPECT_EQ(member(member(member(definition, "search"), "endpoint"), "url"),
              JSONValue("https://selectorscans.test/wp-admin/admin-ajax.php"));

    // The id names the directory pt/exemplo, but idCandidate "pt.leituramagica" comes from the
    // extension's own name, language is widened to "pt-BR", and allowedDomains holds the host of
    // baseURL.
    const auto exemplo = outputOf({"mihon-madara-draft", root, "pt/exemplo"});
    EXPECT_EQ(member(exemplo, "manifestDraft"), readJSON(R"({
      "idCandidate" : "pt.leituramagica",
      "name" : "Leitura Mágica",
      "language" : "pt-BR",
      "baseURL" : "https://exemplo.test",
      "allowedDomains" : ["exemplo.test"],
      "capabilities" : ["network"]
    })"));

    // A baseline candidate that keeps non-manga items out still filters them: the
    // profiler does not read the flag, so the form has all twelve items.
    const auto filterOnly = outputOf({"mihon-madara-draft", root, "en/filteronly"});
    EXPECT_EQ(member(member(member(member(filterOnly, "definition"), "search"), "endpoint"), "form").object().size(), 12u);
    // The same draft as the template of the build script's facts.
    EXPECT_EQ(outputOf({"mihon-madara-draft", root, "en/examplescans"}),
              outputOf({"madara-template", "Example Scans", "en", "https://examplescans.test"}));

    // Verdicts that are not baseline candidates give one generic message. A literal-only check
    // names the offending override, and the id lookup is case-sensitive, so "EN/examplescans" is
    // not found. theme-corpus-broken is accepted as a draft root and fails only at profiling with
    // noMadaraClass.
    const std::vector<std::pair<std::vector<std::string>, std::string>> failures = {
        {{"mihon-madara-draft", root, "en/ajaxless"}, "source has no safe baseline draft"},
        {{"mihon-madara-draft", root, "en/customchapters"}, "source has no safe baseline draft"},
        {{"mihon-madara-draft", root, "en/nonliteral"}, R"(nonLiteralOverride("altNameSelector"))"},
        {{"mihon-madara-draft", root, "en/unsupportedsel"}, R"(unsupportedOverride("chapterListSelector"))"},
        {{"mihon-madara-draft", root, "en/missing"}, "requested corpus group was not found"},
        {{"mihon-madara-draft", root, "EN/examplescans"}, "requested corpus group was not found"},
        {{"mihon-madara-draft", fixturePath("keiyoushi-mini"), "en/democonvert"}, "requested corpus group was not found"},
        {{"mihon-madara-draft", fixturePath("theme-corpus-broken"), "en/notheme"}, "noMadaraClass"},
    };
    // Streaming arguments[2] puts the requested id into the failure message of any case that does
    // not match.
    for (const auto& [arguments, expected] : failures) EXPECT_EQ(errorOf(arguments), expected) << arguments[2];
    // A draft needs both a root and an id, so one operand is a usage error.
    EXPECT_EQ(runKarvel({"mihon-madara-draft", root}).err.rfind(usageStart, 0), 0u);
}

TEST(MihonMadaraCommandsTests, PrintsTheTemplateOfASite) {
    // The operands are a display name, a language code and a base URL.
    const auto draft = outputOf({"madara-template", "Example Scans", "en", "https://example.com/"});
    const auto& definition = member(draft, "definition");
    EXPECT_EQ(member(definition, "schemaVersion"), JSONValue(4));
    const auto& search = member(definition, "search");
    const auto& endpoint = member(search, "endpoint");
    EXPECT_EQ(member(endpoint, "method"), JSONValue("POST"));
    EXPECT_EQ(member(endpoint, "url"), JSONValue("https://example.com/wp-admin/admin-ajax.php"));
    EXPECT_EQ(member(endpoint, "headers"), readJSON(R"({"X-Requested-With":"XMLHttpRequest"})"));
    const auto& form = member(endpoint, "form");
    EXPECT_EQ(form.object().size(), 12u);
    // The form values {pageIndex} and {query} are kept as literal placeholders in the definition.
    EXPECT_EQ(member(form, "page"), JSONValue("{pageIndex}"));
    EXPECT_EQ(member(form, "vars[s]"), JSONValue("{query}"));
    // The same 25 appears twice: as form text in vars[posts_per_page] and as the numeric pageSize.
    EXPECT_EQ(member(form, "vars[posts_per_page]"), JSONValue("25"));
    EXPECT_EQ(member(search, "pageSize"), JSONValue(25));
    const auto& details = member(member(definition, "manga"), "endpoint");
    EXPECT_EQ(member(details, "url"), JSONValue(""));
    EXPECT_EQ(member(details, "urlValue"), JSONValue("id"));
    EXPECT_EQ(member(member(definition, "manga"), "preserveInputID"), JSONValue(true));
    const auto& manifest = member(draft, "manifestDraft");
    // The id is the language, a dot, and the name lowercased with its space dropped: "en" and
    // "Example Scans" give "en.examplescans".
    EXPECT_EQ(member(manifest, "idCandidate"), JSONValue("en.examplescans"));
    EXPECT_EQ(member(manifest, "allowedDomains"), readJSON(R"(["example.com"])"));
    EXPECT_EQ(member(manifest, "capabilities"), readJSON(R"(["network"])"));
    EXPECT_EQ(member(manifest, "baseURL"), JSONValue("https://example.com/"));
    EXPECT_EQ(member(draft, "reviewReasons"), readJSON(R"(["contentMetadataReview"])"));
    // Printed with "/" as is.
    const auto result = runKarvel({"madara-template", "Example Scans", "en", "https://example.com/"});
    EXPECT_NE(result.out.find("\"https://example.com/wp-admin/admin-ajax.php\""), std::string::npos);

    // Checks run name, then language, then URL: the first row has a blank name, an upper-case
    // language and an http URL, yet reports only invalidName. A base URL must be https, with no
    // user info, query, fragment, IP address or single-label host.
    const std::vector<std::pair<std::vector<std::string>, std::string>> failures = {
        {{"   ", "EN", "http://x.test"}, "invalidName"},
        {{"Example Scans", "pt-br", "https://example.com/"}, "invalidLanguage"},
        {{"Example Scans", "en", "http://example.com/"}, "invalidBaseURL"},
        {{"Example Scans", "en", "example.com"}, "invalidBaseURL"},
        {{"Example Scans", "en", "https://u@example.com/"}, "invalidBaseURL"},
        {{"Example Scans", "en", "https://example.com/?q=1"}, "invalidBaseURL"},
        {{"Example Scans", "en", "https://example.com/#f"}, "invalidBaseURL"},
        {{"Example Scans", "en", "https://192.168.1.1/"}, "invalidBaseURL"},
        {{"Example Scans", "en", "https://example/"}, "invalidBaseURL"},
    };
    for (const auto& [operands, expected] : failures) {
        std::vector<std::string> arguments = {"madara-template"};
        arguments.insert(arguments.end(), operands.begin(), operands.end());
        // operands[2] is the URL, the operand that differs between most rows.
        EXPECT_EQ(errorOf(arguments), expected) << operands[2];
    }
    // Text that is no URL at all, and a wrong count, are the usage error.
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"madara-template", "Example Scans", "en", ""},
          std::vector<std::string>{"madara-template", "Example Scans", "en", "https://a b.test/"},
          std::vector<std::string>{"madara-template", "Example Scans", "en"}}) {
        // These fail as usage errors with exit status 1, not with one of the invalid* diagnostics:
        // the URL text cannot be parsed at all, or the base URL operand is absent.
        const auto run = runKarvel(arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind(usageStart, 0), 0u) << run.err;
    }
}

}  // namespace
}  // namespace karvel
