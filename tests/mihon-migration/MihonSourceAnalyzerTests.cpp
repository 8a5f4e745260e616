/*
 * Tests the analyzer, which sorts Kotlin source inputs into declarative candidates, assisted
 * sources, or sources needing a manual adapter. It also reports manual reasons, features,
 * capabilities, operation coverage and a manifest draft. Most cases build a small class from the
 * Candidate template with one piece swapped, analyze it, and compare enum lists through their raw
 * string values. Further tests cover sources without a class, domain collection from URL literals,
 * class choice across files, input count and size limits, repository fixtures, and batch tallies.
 * Errors are checked by catching Error and comparing descriptions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/MihonSourceAnalyzer.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using Strings = std::vector<std::string>;
using Reason = MihonManualReason;
using Feature = MihonFeature;
using Classification = MihonMigrationClassification;

// A fresh analyzer for every call, so no state carries over between cases.
MihonSourceAnalysis analyze(const std::vector<MihonSourceInput>& inputs) { return MihonSourceAnalyzer().analyze(inputs); }

// A single input under the fixed file name Source.kt.
MihonSourceAnalysis analyze(const std::string& contents) { return analyze({MihonSourceInput{"Source.kt", contents}}); }

// Returns the caught error's description, or the sentinel "no error". This differs from the
// converter tests' "<no error>".
std::string failure(const std::vector<MihonSourceInput>& inputs) {
    try {
        analyze(inputs);
    } catch (const Error& error) {
        return error.description();
    }
    return "no error";
}

/// A small candidate class; each piece can be swapped out by a test.
struct Candidate {
    // The default supertype yields declarativeCandidate in CandidateClass, where it is reported
    // without its parentheses. CatalogueSource makes the class assisted, and an unknown name makes
    // it manualAdapterRequired.
    std::string supertype = "ParsedHttpSource()";
    // An HTTPS literal base URL. In the variants, http or an interpolated value gives
    // dynamicBaseURL, and an empty line gives missingBaseURL.
    std::string baseURL = "override val baseUrl = \"https://demo.example.org\"";
    // Declares search (request and parse), manga details, chapters and pages, so CandidateClass
    // expects all four coverage flags to be true.
    std::string functions =
        "override fun searchMangaRequest(page: Int, query: String) = GET(\"$baseUrl/s\")\n"
        "override fun searchMangaParse(response: Response) = parse(response)\n"
        "override fun mangaDetailsParse(body: Body) = parse(body)\n"
        "override fun chapterListParse(response: Response) = parse(response)\n"
        "override fun pageListParse(body: Body) = parse(body)\n";
    // Placed after the functions inside the class body. Each variant puts one triggering construct
    // here.
    std::string extra;

    std::string source() const {
        // The name Demo and the lang en are fixed, which gives the id candidate en.demo. A newline
        // follows extra, so a case's last line needs no terminator before the closing brace.
        return "class Demo : " + supertype + " {\n" + "override val name = \"Demo\"\n" + "override val lang = \"en\"\n" +
               baseURL + "\n" + functions + extra + "\n}\n";
    }
};

Strings rawReasons(const MihonSourceAnalysis& analysis) {
    Strings names;
    // Raw values keep the order of the analysis's list, so comparisons against literal lists also
    // check order.
    for (auto reason : analysis.manualReasons) names.emplace_back(rawValue(reason));
    return names;
}

Strings rawFeatures(const MihonSourceAnalysis& analysis) {
    Strings names;
    for (auto feature : analysis.features) names.emplace_back(rawValue(feature));
    return names;
}

Strings rawCapabilities(const MihonSourceAnalysis& analysis) {
    Strings names;
    for (auto capability : analysis.manifestDraft.capabilities) names.emplace_back(rawValue(capability));
    return names;
}

TEST(MihonSourceAnalyzer, CandidateClass) {
    auto analysis = analyze(Candidate().source());
    EXPECT_EQ(analysis.classification, Classification::declarativeCandidate);
    EXPECT_EQ(analysis.className, std::optional<std::string>("Demo"));
    EXPECT_EQ(analysis.supertypes, Strings{"ParsedHttpSource"});
    // Even this complete candidate carries two review reasons, so a declarativeCandidate result
    // does not mean an empty reason list.
    EXPECT_EQ(rawReasons(analysis), (Strings{"contentMetadataReview", "extractionMappingRequired"}));
    EXPECT_EQ(rawCapabilities(analysis), Strings{"network"});
    // The only feature comes from the $baseUrl interpolation inside the search GET literal.
    EXPECT_EQ(rawFeatures(analysis), Strings{"stringInterpolation"});
    const auto& coverage = analysis.operationCoverage;
    EXPECT_TRUE(coverage.search && coverage.mangaDetails && coverage.chapters && coverage.pages);
    // Evidence lists the matching function names in alphabetical order, not in the order they are
    // declared (searchMangaRequest comes first in the source).
    EXPECT_EQ(coverage.evidence, (Strings{"chapterListParse", "mangaDetailsParse", "pageListParse", "searchMangaParse",
                                          "searchMangaRequest"}));
    // Joins lang with the lower-cased name: en and Demo give en.demo.
    EXPECT_EQ(analysis.manifestDraft.idCandidate, "en.demo");
    EXPECT_EQ(analysis.manifestDraft.baseURL->text(), "https://demo.example.org");
    // The host of the HTTPS baseUrl is the only allowed domain.
    EXPECT_EQ(analysis.manifestDraft.allowedDomains, Strings{"demo.example.org"});
}

TEST(MihonSourceAnalyzer, Variants) {
    struct Case {
        std::string name;
        Candidate candidate;
        Classification classification;
        std::vector<Reason> present = {};
        std::vector<Reason> absent = {};
        // Most cases expect only network. A case overrides this when its construct adds a
        // capability.
        Strings capabilities = {"network"};
    };
    // Builds a default Candidate and applies one edit, so each case differs from the baseline in a
    // single place.
    auto with = [](auto change) {
        Candidate candidate;
        change(candidate);
        return candidate;
    };
    // Pairs worth noting: the baseURL spelling is accepted like baseUrl; a function name is
    // matched with its exact case (ImageRequest does not trigger imageRequest), while
    // AUTHORIZATION in a literal still adds authentication; WebView and OkHttpClient force a
    // manual adapter, but Bearer, cookie and preference constructs only add capabilities.
    const std::vector<Case> cases = {
        {"search request without parse",
         with([](Candidate& c) {
             // Keeps searchMangaRequest but drops searchMangaParse, so search is not covered and
             // the class falls back to assisted with missingRequiredOperation.
             c.functions = "override fun searchMangaRequest() = 1\noverride fun mangaDetailsParse() = 1\n"
                           "override fun chapterListParse() = 1\noverride fun pageListParse() = 1\n";
         }),
         Classification::assisted, {Reason::missingRequiredOperation}},
        {"http base literal", with([](Candidate& c) { c.baseURL = "override val baseUrl = \"http://demo.example.org\""; }),
         Classification::assisted, {Reason::dynamicBaseURL}, {Reason::missingBaseURL}},
        {"computed base URL", with([](Candidate& c) { c.baseURL = "override val baseUrl = \"$host/x\""; }),
         Classification::assisted, {Reason::dynamicBaseURL}},
        {"baseURL spelling", with([](Candidate& c) { c.baseURL = "val baseURL = \"https://demo.example.org\""; }),
         Classification::declarativeCandidate, {}, {Reason::missingBaseURL}},
        {"no base property", with([](Candidate& c) { c.baseURL = ""; }), Classification::assisted,
         {Reason::missingBaseURL}, {Reason::dynamicBaseURL}},
        {"catalogue source only", with([](Candidate& c) { c.supertype = "CatalogueSource"; }), Classification::assisted,
         {}, {Reason::sourcePatternNotRecognized}},
        {"unknown supertype", with([](Candidate& c) { c.supertype = "Something()"; }),
         Classification::manualAdapterRequired, {Reason::sourcePatternNotRecognized}},
        {"web view", with([](Candidate& c) { c.extra = "val view = WebView(ctx)"; }),
         Classification::manualAdapterRequired, {Reason::providerChallengeFlow}, {}, {"network", "webSession"}},
        {"bearer literal", with([](Candidate& c) { c.extra = "val h = \"Bearer x\""; }),
         Classification::declarativeCandidate, {}, {}, {"network", "authentication"}},
        {"authorization literal", with([](Candidate& c) { c.extra = "val h = \"AUTHORIZATION\""; }),
         Classification::declarativeCandidate, {}, {}, {"network", "authentication"}},
        {"kelvin sign cookie", with([](Candidate& c) { c.extra = "val j = Coo\xE2\x84\xAAie()"; }),
         Classification::declarativeCandidate, {}, {}, {"network", "cookies"}},
        {"preferences", with([](Candidate& c) { c.extra = "val p = SharedPreferences()"; }),
         Classification::declarativeCandidate, {}, {}, {"network", "preferences"}},
        {"interceptor", with([](Candidate& c) { c.extra = "val client = OkHttpClient()"; }),
         Classification::manualAdapterRequired, {Reason::customNetworkInterceptor}},
        {"signing", with([](Candidate& c) { c.extra = "val m = MessageDigest()"; }),
         Classification::manualAdapterRequired, {Reason::dynamicRequestSigning}},
        {"android", with([](Candidate& c) { c.extra = "val c = context"; }), Classification::manualAdapterRequired,
         {Reason::androidRuntimeDependency}},
        {"image function", with([](Candidate& c) { c.extra = "override fun imageRequest(page: Page) = x"; }),
         Classification::manualAdapterRequired, {Reason::customImageAlgorithm}, {}, {"network", "imageProcessing"}},
        {"image function case-sensitive", with([](Candidate& c) { c.extra = "fun ImageRequest() = x"; }),
         Classification::declarativeCandidate, {}, {Reason::customImageAlgorithm}},
        {"fetch search alone", with([](Candidate& c) {
             // Only fetch/get style functions, with no Parse or Request overrides, are still
             // expected to classify as a declarative candidate.
             c.functions = "fun fetchSearchManga() = 1\nfun getMangaDetails() = 1\nfun fetchMangaUpdate() = 1\n"
                           "fun getPageList() = 1\n";
         }),
         Classification::declarativeCandidate},
    };
    for (const auto& testCase : cases) {
        // Labels failures with the case name.
        SCOPED_TRACE(testCase.name);
        auto analysis = analyze(testCase.candidate.source());
        EXPECT_EQ(analysis.classification, testCase.classification);
        for (auto reason : testCase.present) {
            EXPECT_NE(std::find(analysis.manualReasons.begin(), analysis.manualReasons.end(), reason),
                      analysis.manualReasons.end())
                << rawValue(reason);
        }
        for (auto reason : testCase.absent) {
            EXPECT_EQ(std::find(analysis.manualReasons.begin(), analysis.manualReasons.end(), reason),
                      analysis.manualReasons.end())
                << rawValue(reason);
        }
        // Capabilities are compared as an exact list, so an unexpected extra capability also
        // fails.
        EXPECT_EQ(rawCapabilities(analysis), testCase.capabilities);
        // Sortedness is asserted for every case, which makes the order of the reason lists
        // compared elsewhere part of the contract.
        EXPECT_TRUE(std::is_sorted(analysis.manualReasons.begin(), analysis.manualReasons.end()));
    }
}

TEST(MihonSourceAnalyzer, FeaturesFromLiteralsAndIdentifiers) {
    struct Case {
        std::string source;
        Strings features;
    };
    // Identifiers match with their exact case (graphql() adds nothing, GraphQL() adds graphql),
    // while a literal containing GraphQL also counts. One line can add two features, as login with
    // challenge shows. A lower-case bearer literal adds no feature.
    const std::vector<Case> cases = {
        {"val q = \"{ GraphQL }\"", {"graphql"}},
        {"val q = GraphQL()", {"graphql"}},
        {"val q = graphql()", {}},
        {"val j = JSONObject()", {"jsonAPI"}},
        {"val d = Document()", {"htmlParsing"}},
        {"val s = \"a$b\"", {"stringInterpolation"}},
        {"fun login() = challenge()", {"authentication", "cloudflareOrWebChallenge"}},
        {"val k = \"bearer\"", {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.source);
        EXPECT_EQ(rawFeatures(analyze(testCase.source)), testCase.features);
    }
}

TEST(MihonSourceAnalyzer, NoClass) {
    // No class declaration: the name is an empty literal, and the one URL stands outside any
    // class.
    auto analysis = analyze("val name = \"\"\nfun searchManga() = 1\nval x = \"https://a.example.org\"");
    EXPECT_EQ(analysis.className, std::nullopt);
    EXPECT_TRUE(analysis.supertypes.empty());
    // Without a class, the source needs a manual adapter, and sourcePatternNotRecognized is among
    // its five reasons.
    EXPECT_EQ(analysis.classification, Classification::manualAdapterRequired);
    EXPECT_EQ(rawReasons(analysis), (Strings{"contentMetadataReview", "extractionMappingRequired", "missingBaseURL",
                                             "missingRequiredOperation", "sourcePatternNotRecognized"}));
    // Functions and properties come from the whole stream.
    EXPECT_TRUE(analysis.operationCoverage.search);
    EXPECT_EQ(analysis.manifestDraft.name, std::optional<std::string>(""));
    // An empty name still gives multi.source, while a source with no name declaration at all gives
    // multi.unknown below.
    EXPECT_EQ(analysis.manifestDraft.idCandidate, "multi.source");

    auto unnamed = analyze("fun x() = 1");
    EXPECT_EQ(unnamed.manifestDraft.idCandidate, "multi.unknown");
    // The sorted-key output omits className when it is absent but writes supertypes as an empty
    // array.
    auto json = writeJSON(unnamed.toJSON(), {.pretty = true, .sortedKeys = true});
    EXPECT_EQ(json.find("\"className\""), std::string::npos);
    EXPECT_NE(json.find("\"supertypes\" : []"), std::string::npos);
}

TEST(MihonSourceAnalyzer, AllowedDomains) {
    auto analysis = analyze(
        "val a = \"https://DEMO.example.org/a\"\nval b = \"https://demo.example.org/b\"\n"
        "val c = \"https://127.0.0.1/\"\nval d = \"https://localhost/\"\nval e = \"http://plain.example.org\"\n"
        "val f = \"HTTPS://Upper.Example.org\"\nval g = \"https://spaced.example.org/a b\"\nval h = \"https://x.org:8080/\"");
    // DEMO and demo collapse into one lower-case host, and the upper-case scheme HTTPS is
    // accepted. The port is dropped from x.org. The loopback address, localhost, the plain-http
    // URL and the URL with a space are all left out.
    EXPECT_EQ(analysis.manifestDraft.allowedDomains, (Strings{"demo.example.org", "upper.example.org", "x.org"}));
}

TEST(MihonSourceAnalyzer, SourceClassAcrossFiles) {
    // Helper's supertype is Base, so Main from the other file is chosen although it is listed
    // second. inputPaths come back with a/ before b/.
    auto analysis = analyze({MihonSourceInput{"b/Helper.kt", "class Helper : Base { }"},
                             MihonSourceInput{"a/Main.kt", "class Main : HttpSource() { }"}});
    EXPECT_EQ(analysis.className, std::optional<std::string>("Main"));
    EXPECT_EQ(analysis.inputPaths, (Strings{"a/Main.kt", "b/Helper.kt"}));

    // When no class has a source supertype, the first class declared is taken.
    auto first = analyze({MihonSourceInput{"x.kt", "class One : Base { }\nclass Two : Other { }"}});
    EXPECT_EQ(first.className, std::optional<std::string>("One"));
}

TEST(MihonSourceAnalyzer, InputLimits) {
    EXPECT_EQ(failure({}), "noInput");
    // 129 copies of a file holding only an opening quote: the count check fires before any file is
    // lexed, or the quote would be reported.
    std::vector<MihonSourceInput> many(129, MihonSourceInput{"a.kt", "\""});
    EXPECT_EQ(failure(many), "tooManyInputs(maximum: 128)");
    many.resize(128);
    // 128 inputs pass the count check; the lexer then rejects the first file.
    EXPECT_EQ(failure(many), "unterminatedString(line: 1)");

    std::string large(9'000'000, ' ');
    // Two files of 9,000,000 bytes total 18,000,000, over 16,777,216. Each file alone is also over
    // the per-file limit of 2,097,152, so the aggregate check has to run first.
    EXPECT_EQ(failure({{"a.kt", large}, {"b.kt", large}}), "aggregateInputTooLarge(maximum: 16777216)");
    // Nine files of 1,900,000 bytes exceed the total only with the ninth.
    std::string file(1'900'000, ' ');
    std::vector<MihonSourceInput> nine(9, MihonSourceInput{"f.kt", file});
    // 9 × 1,900,000 = 17,100,000 is over the limit, while eight files make 15,200,000 and pass.
    EXPECT_EQ(failure(nine), "aggregateInputTooLarge(maximum: 16777216)");
    nine.pop_back();
    EXPECT_NO_THROW(analyze(nine));

    // Exactly 16,777,216 bytes pass the total; the lexer's own limit then applies per file.
    std::vector<MihonSourceInput> exact(8, MihonSourceInput{"e.kt", std::string(2'097'152, ' ')});
    EXPECT_NO_THROW(analyze(exact));
    // One byte over the per-file limit fails in the lexer, even though the total is far below the
    // aggregate limit.
    EXPECT_EQ(failure({{"big.kt", std::string(2'097'153, ' ')}}), "inputTooLarge(actual: 2097153, maximum: 2097152)");
}

TEST(MihonSourceAnalyzer, Fixtures) {
    auto read = [](const std::string& path) {
        // The input path stays relative to the fixture's src directory, while the file is read
        // from the full fixture path.
        return MihonSourceInput{path, testing::readFile(testing::fixturePath("keiyoushi-mini/src/" + path))};
    };
    auto convert = analyze({read("en/democonvert/src/example/democonvert/DemoConvert.kt")});
    EXPECT_EQ(convert.classification, Classification::declarativeCandidate);
    EXPECT_EQ(rawFeatures(convert), (Strings{"htmlParsing", "stringInterpolation"}));
    EXPECT_EQ(convert.manifestDraft.idCandidate, "en.democonvert");

    auto typical = analyze({read("en/demotypical/src/example/demotypical/DemoTypical.kt"),
                            read("en/demotypical/src/example/demotypical/DemoTypicalDto.kt")});
    EXPECT_EQ(typical.classification, Classification::manualAdapterRequired);
    EXPECT_EQ(typical.className, std::optional<std::string>("DemoTypical"));
    auto& reasons = typical.manualReasons;
    // Searched rather than compared whole, so other reasons for this fixture do not matter.
    EXPECT_NE(std::find(reasons.begin(), reasons.end(), Reason::customImageAlgorithm), reasons.end());
    // count works on the capability container: imageProcessing must appear exactly once.
    EXPECT_EQ(typical.manifestDraft.capabilities.count(SourceCapability::imageProcessing), 1u);

    auto madara = analyze({read("es/demomadara/DemoMadara.kt")});
    // The Madara supertype alone makes the source assisted, and no features are detected in it.
    EXPECT_EQ(madara.classification, Classification::assisted);
    EXPECT_EQ(madara.supertypes, Strings{"Madara"});
    EXPECT_TRUE(madara.features.empty());
    EXPECT_EQ(rawReasons(madara), (Strings{"contentMetadataReview", "extractionMappingRequired", "missingBaseURL",
                                           "missingRequiredOperation"}));
    EXPECT_EQ(madara.manifestDraft.idCandidate, "multi.demomadara");
    EXPECT_EQ(madara.manifestDraft.allowedDomains, Strings{"madara.example.org"});
}

TEST(MihonSourceAnalyzer, Batch) {
    MihonSourceAnalyzer analyzer;
    // An empty batch reports zero in each tally and a percentage of 0.0 instead of dividing by
    // zero.
    auto empty = analyzer.analyzeBatch({});
    EXPECT_EQ(empty.declarativeCandidates + empty.assisted + empty.manualAdaptersRequired, 0);
    EXPECT_EQ(empty.declarativeCandidatePercent, 0.0);

    Candidate assisted;
    assisted.baseURL = "";
    // One source per classification: the full candidate (declarative), the candidate without a
    // base URL (assisted), and a source without a class (manual adapter).
    auto report = analyzer.analyzeBatch({{{"a.kt", Candidate().source()}},
                                         {{"b.kt", assisted.source()}},
                                         {{"c.kt", "fun x() = 1"}}});
    EXPECT_EQ(report.declarativeCandidates, 1);
    EXPECT_EQ(report.assisted, 1);
    EXPECT_EQ(report.manualAdaptersRequired, 1);
    // One of three is 33.333…; the JSON writer prints this exact digit string.
    EXPECT_EQ(writeJSON(JSONValue(report.declarativeCandidatePercent), {}), "33.33333333333333");
    EXPECT_EQ(report.analyses.size(), 3u);

    // An empty input list inside a batch throws MihonSourceAnalyzerError for the whole call
    // instead of being tallied as one more analysis.
    EXPECT_THROW(analyzer.analyzeBatch({{{"a.kt", "x"}}, {}}), MihonSourceAnalyzerError);
}

}  // namespace
}  // namespace karvel
