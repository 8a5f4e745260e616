/*
 * Tests the two theme live-health commands. Each builds a baseline draft for one extension group
 * of a theme corpus fixture and runs the search, manga details, chapters, pages and first-image
 * checks against that group's site. Sites are scripted on a FakeHTTPTransport: themePage loads
 * fixture HTML with its placeholder host rewritten, the script helpers register one answer per
 * URL, and ThemeRun installs the transport into an in-process CommandHarness. Tests then read the
 * recorded requests, including the decoded search form from formPairs, and the printed JSON
 * report. A report with failed checks still exits with status 0. Refusals are checked through
 * runKarvel and in process, and the in-process run must send no request.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandHarness.h"
#include "cli/ThemeDrafts.h"
#include "cli/CLITestSupport.h"
#include "cli/commands/ThemeCommandTesting.h"
#include "platform/JSONReader.h"
#include "platform/JSONValue.h"
#include "support/FakeHTTPTransport.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::CommandHarness;
using testing::FakeHTTPTransport;
using testing::fixturePath;
using testing::member;
using testing::runKarvel;

// The query is trimmed before the byte count: " One " becomes "One", while "   " becomes empty and
// is refused. 257 bytes is one over the limit.
const std::string queryError = "error: health-check query must contain 1 to 256 UTF-8 bytes\n";

/// A page of tests/fixtures/theme-live with its links pointing at `site`.
std::string themePage(std::string_view name, std::string_view site) {
    std::string text = testing::readFile(fixturePath("theme-live/") + std::string(name));
    const std::string placeholder = "https://SITE";
    // After each replacement the search resumes at at + site.size(), just past the inserted host,
    // so text inside the new host is never matched again.
    for (auto at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, at + site.size())) {
        text.replace(at, placeholder.size(), site);
    }
    return text;
}

/// The pairs of a form body, names and values percent-decoded.
std::multimap<std::string, std::string> formPairs(std::string_view body) {
    // Decodes '%' plus the next two characters as a hex byte when two characters follow it. A '%'
    // in the last two positions is copied as is, and '+' is left unchanged. std::stoi throws if
    // the two characters are not hex.
    const auto decoded = [](std::string_view text) {
        std::string out;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '%' && i + 2 < text.size()) {
                out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
                i += 2;
            } else {
                out.push_back(text[i]);
            }
        }
        return out;
    };
    std::multimap<std::string, std::string> pairs;
    // Splits on '&' and then on the first '='. A piece without '=' gets an empty value, and
    // repeated names all stay in the multimap. For "a=1&b", the result is {a: "1", b: ""}, and a
    // trailing '&' adds no pair.
    while (!body.empty()) {
        const auto ampersand = body.find('&');
        const auto piece = body.substr(0, ampersand);
        const auto equals = piece.find('=');
        pairs.emplace(decoded(piece.substr(0, equals)),
                      equals == std::string_view::npos ? std::string() : decoded(piece.substr(equals + 1)));
        if (ampersand == std::string_view::npos) break;
        body.remove_prefix(ampersand + 1);
    }
    return pairs;
}

/// One in-process run of a theme live-health command over a fake transport.
struct ThemeRun {
    // Each run owns a fresh transport. The constructor shares it with the harness, so the test can
    // read its calls after the command returns.
    std::shared_ptr<FakeHTTPTransport> transport = std::make_shared<FakeHTTPTransport>();
    CommandHarness harness;

    ThemeRun() { harness.transport = transport; }
    // Passes the command's four operands in order: command, corpus root, group and query. The root
    // defaults to the theme-corpus fixture.
    testing::CommandRun run(const std::string& command, const std::string& group, const std::string& query,
                            const std::string& root = fixturePath("theme-corpus")) {
        return harness.run({command, root, group, query});
    }
};

/// Scripts a healthy Madara site at `site`: search, the manga page (details and
/// chapters), the chapter page and its image, answered with `image`.
/// `chapterPage` replaces the fixture's chapter page when given.
void scriptMadaraSite(FakeHTTPTransport& transport, const std::string& site, Bytes image = "image-bytes",
                      const std::optional<std::string>& chapterPage = std::nullopt) {
    // The search is the only POST. The two-argument respond calls answer the GET requests that
    // requestLines records.
    FakeHTTPTransport::Answer search;
    search.body = themePage("madara-search.html", site);
    transport.respond(HTTPMethod::post, site + "/wp-admin/admin-ajax.php", std::move(search));
    transport.respond(site + "/manga/one/", themePage("madara-manga.html", site));
    // The optional chapterPage replaces only the chapter HTML; the image URL stays scripted.
    transport.respond(site + "/manga/one/chapter-1/", chapterPage.value_or(themePage("madara-chapter.html", site)));
    transport.respond(site + "/i/1.jpg", std::move(image));
}

void scriptMangaThemesiaSite(FakeHTTPTransport& transport, const std::string& site, const std::string& query) {
    // The query is appended to the search URL without encoding, so it must match the request the
    // command builds for that query.
    transport.respond(site + "/manga/?page=1&title=" + query, themePage("mangathemesia-search.html", site));
    transport.respond(site + "/manga/one/", themePage("mangathemesia-manga.html", site));
    transport.respond(site + "/one-chapter-1/", themePage("mangathemesia-reader.html", site));
    transport.respond(site + "/i/1.jpg", "image-bytes");
}

/// Each check's name and outcome kind, "search:passed".
std::vector<std::string> checkOutcomes(const JSONValue& report) {
    std::vector<std::string> outcomes;
    for (const auto& check : member(report, "checks").array()) {
        outcomes.push_back(member(check, "check").string() + ":" + member(member(check, "outcome"), "kind").string());
    }
    return outcomes;
}

// The five checks in report order. Index 3 is pages and the last is firstImage.
const std::vector<std::string> allPassed = {"search:passed", "mangaDetails:passed", "chapters:passed", "pages:passed",
                                            "firstImage:passed"};

TEST(MihonMadaraLiveHealthCommand, ChecksTheBaselineDraftOfAnExtensionAgainstItsSite) {
    ThemeRun live;
    const std::string site = "https://examplescans.test";
    scriptMadaraSite(*live.transport, site);
    const auto result = live.run("mihon-madara-live-health", "en/examplescans", " One ");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    // The manga page is fetched twice, once for details and once for chapters, before the chapter
    // page and then its image.
    EXPECT_EQ(live.transport->requestLines(),
              (std::vector<std::string>{"POST " + site + "/wp-admin/admin-ajax.php", "GET " + site + "/manga/one/",
                                        "GET " + site + "/manga/one/", "GET " + site + "/manga/one/chapter-1/",
                                        "GET " + site + "/i/1.jpg"}));
    const auto calls = live.transport->calls();
    ASSERT_FALSE(calls.empty());
    const auto& search = calls.front().request;
    EXPECT_EQ(search.value("X-Requested-With"), "XMLHttpRequest");
    EXPECT_EQ(search.value("Content-Type"), "application/x-www-form-urlencoded");
    // Every request, not only the search, carries the same fixed User-Agent.
    for (const auto& call : calls) EXPECT_EQ(call.request.value("User-Agent"), "Tessarine/1");
    const auto form = formPairs(search.body.value_or(""));
    // The standard configuration sends 12 form pairs. Four are checked by value, including the
    // trimmed query in vars[s].
    EXPECT_EQ(form.size(), 12u);
    const std::multimap<std::string, std::string> expectedPairs = {
        {"action", "madara_load_more"}, {"page", "0"}, {"vars[s]", "One"}, {"vars[meta_query][0][value]", "manga"}};
    for (const auto& [name, value] : expectedPairs) {
        EXPECT_EQ(form.count(name), 1u) << name;
        // The value is compared only when the name occurs once, so a missing or repeated name
        // fails the count alone.
        if (form.count(name) == 1) {
            EXPECT_EQ(form.find(name)->second, value) << name;
        }
    }

    // The report alone, printed with "/" as is.
    const auto report = readJSON(result.out);
    EXPECT_EQ(member(report, "sourceID"), JSONValue("development.en.examplescans"));
    EXPECT_EQ(member(report, "sourceVersion"), JSONValue("0.0.1"));
    EXPECT_EQ(member(report, "status"), JSONValue("operational"));
    EXPECT_EQ(member(report, "checkedAt"), JSONValue("2026-12-13T09:30:00Z"));
    EXPECT_EQ(checkOutcomes(report), allPassed);
    // The report ends with a newline.
    EXPECT_EQ(result.out.back(), '\n');
}

TEST(MihonMadaraLiveHealthCommand, TakesTheSelectorConfigurationTheProfileAsksFor) {
    // en/selectorscans overrides the page selector and drops the non-manga filter:
    // ten form pairs, pages from the page-break images.
    ThemeRun configured;
    // This profile sends 10 form pairs and no meta_query key, yet every check still passes against
    // the same scripted site.
    const std::string selectorSite = "https://selectorscans.test";
    scriptMadaraSite(*configured.transport, selectorSite);
    const auto result = configured.run("mihon-madara-live-health", "en/selectorscans", "One");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(checkOutcomes(readJSON(result.out)), allPassed);
    ASSERT_FALSE(configured.transport->calls().empty());
    const auto form = formPairs(configured.transport->calls().front().request.body.value_or(""));
    EXPECT_EQ(form.size(), 10u);
    EXPECT_EQ(form.count("vars[meta_query][0][key]"), 0u);

    // A page without page-break images has none for this draft.
    ThemeRun withoutBreaks;
    // The replacement chapter page has an image but no page-break images, so the selector this
    // profile configures finds no pages.
    scriptMadaraSite(*withoutBreaks.transport, selectorSite, "image-bytes",
                     "<div class=\"reading-content\"><img data-src=\"" + selectorSite + "/i/1.jpg\"></div>");
    const auto broken = readJSON(withoutBreaks.run("mihon-madara-live-health", "en/selectorscans", "One").out);
    EXPECT_EQ(checkOutcomes(broken)[3], "pages:failed");

    // en/filteronly is a baseline candidate: the profiler ignores its flag, so the
    // standard configuration keeps the meta-query pair.
    ThemeRun baseline;
    scriptMadaraSite(*baseline.transport, "https://filteronly.test");
    // The baseline configuration still sends all 12 pairs, the meta-query filter included.
    EXPECT_EQ(baseline.run("mihon-madara-live-health", "en/filteronly", "One").status, 0);
    ASSERT_FALSE(baseline.transport->calls().empty());
    EXPECT_EQ(formPairs(baseline.transport->calls().front().request.body.value_or("")).size(), 12u);
}

TEST(MihonMadaraLiveHealthCommand, AFailedSearchSkipsTheRestAndStillEndsWithStatusZero) {
    ThemeRun live;
    FakeHTTPTransport::Answer notFound;
    // A 404 on the search fails the first check as contentUnavailable. Every later check is
    // skipped as dependencyFailed, and exactly one request is made.
    notFound.status = 404;
    live.transport->respond(HTTPMethod::post, "https://examplescans.test/wp-admin/admin-ajax.php", notFound);
    const auto result = live.run("mihon-madara-live-health", "en/examplescans", "One");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const auto report = readJSON(result.out);
    EXPECT_EQ(member(report, "status"), JSONValue("broken"));
    const auto& checks = member(report, "checks").array();
    ASSERT_EQ(checks.size(), 5u);
    EXPECT_EQ(member(checks[0], "outcome"), readJSON(R"({"kind":"failed","code":"contentUnavailable",)"
                                                 R"("details":"contentUnavailable"})"));
    for (std::size_t i = 1; i < checks.size(); ++i) {
        EXPECT_EQ(member(checks[i], "outcome"), readJSON(R"({"kind":"skipped","reason":"dependencyFailed"})"));
    }
    EXPECT_EQ(live.transport->requestLines().size(), 1u);
}

TEST(MihonMadaraLiveHealthCommand, AnEmptyImageIsAPartialOutageWithItsAddressInTheDetails) {
    ThemeRun live;
    // An empty image body fails only firstImage, which makes the overall status partialOutage. Its
    // details append the image URL in parentheses.
    scriptMadaraSite(*live.transport, "https://examplescans.test", "");
    const auto result = live.run("mihon-madara-live-health", "en/examplescans", "One");
    EXPECT_EQ(result.status, 0);
    const auto report = readJSON(result.out);
    EXPECT_EQ(member(report, "status"), JSONValue("partialOutage"));
    EXPECT_EQ(member(member(report, "checks").array().back(), "outcome"),
              readJSON(R"({"kind":"failed","code":"contentUnavailable",)"
                       R"j("details":"contentUnavailable (https://examplescans.test/i/1.jpg)"})j"));
    // "/" is written as is.
    EXPECT_NE(result.out.find("(https://examplescans.test/i/1.jpg)"), std::string::npos);
}

TEST(MihonMangaThemesiaLiveHealthCommand, ChecksTheGeneratedDraftAgainstItsSite) {
    ThemeRun live;
    const std::string site = "https://themesia-one.test";
    scriptMangaThemesiaSite(*live.transport, site, "One");
    const auto result = live.run("mihon-mangathemesia-live-health", "en/themesiaone", "One");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
    const auto lines = live.transport->requestLines();
    ASSERT_FALSE(lines.empty());
    // The search is a plain GET carrying page 1 and the title query.
    EXPECT_EQ(lines.front(), "GET " + site + "/manga/?page=1&title=One");
    // The reader page has no image elements: the reader script's list gives the page.
    EXPECT_EQ(lines.back(), "GET " + site + "/i/1.jpg");
    const auto report = readJSON(result.out);
    EXPECT_EQ(member(report, "sourceID"), JSONValue("development.en.themesiaone"));
    EXPECT_EQ(member(report, "status"), JSONValue("operational"));
    EXPECT_EQ(checkOutcomes(report), allPassed);
}

TEST(MihonLiveHealthCommands, RefuseBeforeAnyRequest) {
    const std::string root = fixturePath("theme-corpus");
    const std::string madara = "mihon-madara-live-health";
    const std::string themesia = "mihon-mangathemesia-live-health";
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        // The query is checked before the tree.
        {{madara, "/nonexistent", "en/x", "   "}, queryError},
        {{themesia, "/nonexistent", "en/x", std::string(257, 'q')}, queryError},
        {{madara, root, "en/missing", "One"}, "error: requested corpus group was not found\n"},
        {{madara, root, "en/themesiaone", "One"}, "error: requested corpus group was not found\n"},
        {{madara, root, "en/ajaxless", "One"}, "error: source has no safe baseline draft\n"},
        {{madara, root, "en/unsupportedsel", "One"}, "error: unsupportedOverride(\"chapterListSelector\")\n"},
        {{madara, root, "en/nonliteral", "One"}, "error: nonLiteralOverride(\"altNameSelector\")\n"},
        {{madara, fixturePath("theme-corpus-broken"), "en/notheme", "One"}, "error: noMadaraClass\n"},
        {{themesia, root, "en/examplescans", "One"}, "error: requested corpus group was not found\n"},
        {{themesia, root, "en/themesiarouting", "One"},
         "error: source has no safe baseline draft: baseline behavior is overridden\n"},
        {{themesia, root, "en/themesiahttp", "One"}, "error: source has no safe baseline draft: invalidBaseURL\n"},
        {{themesia, root, "en/themesianoclass", "One"},
         "error: source has no safe baseline draft: noMangaThemesiaClass\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[2]);
        // The real command must print nothing to stdout and exit with status 1 with the exact
        // error.
        const auto real = runKarvel(c.arguments);
        EXPECT_EQ(real.out, "");
        EXPECT_EQ(real.err, c.err);
        EXPECT_EQ(real.status, 1);

        ThemeRun live;
        // The in-process run must give the same error without touching the transport.
        const auto inProcess = live.harness.run(c.arguments);
        EXPECT_EQ(inProcess.err, c.err);
        EXPECT_TRUE(live.transport->calls().empty());
    }

    // A root that is not there is the walk's error.
    const auto missing = runKarvel({madara, "/nonexistent", "en/x", "One"});
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err.rfind("error: ", 0), 0u);
    EXPECT_EQ(missing.status, 1);
    // Exactly three operands.
    for (const auto& arguments : {std::vector<std::string>{madara, root, "en/examplescans"},
                                  std::vector<std::string>{themesia, root, "en/themesiaone", "One", "more"}}) {
        const auto result = runKarvel(arguments);
        EXPECT_EQ(result.err.rfind("error: usage: karvel ", 0), 0u) << result.err;
        EXPECT_EQ(result.status, 1);
    }
}

TEST(ThemeDrafts, AMadaraGroupWithoutABuildScriptHasNoDraft) {
    // The third member is std::nullopt, so the group has no build script. Madara reports only the
    // bare message, while MangaThemesia appends the generator's diagnostic.
    const MihonCorpusGroup group{
        "en/handmade", {{"S.kt", "class S : Madara(\"S\", \"https://s.test\", \"en\")\n"}}, std::nullopt};
    EXPECT_EQ(testing::failureOf([&] { cli::makeMadaraDraft(group); }), "source has no safe baseline draft");
    // The same for MangaThemesia carries the generator's diagnostic.
    const MihonCorpusGroup themesia{
        "en/handmade", {{"S.kt", "class S : MangaThemesia(\"S\", \"https://s.test\", \"en\")\n"}}, std::nullopt};
    EXPECT_EQ(testing::failureOf([&] { cli::makeMangaThemesiaDraft(themesia); }),
              "source has no safe baseline draft: build manifest is unavailable");
}

}  // namespace
}  // namespace karvel
