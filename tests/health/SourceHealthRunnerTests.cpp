/*
 * Drives SourceHealthRunner through scripted sources, image probes and clocks, and checks the five
 * results it reports in order: search, manga details, chapters, pages and first image.
 * ScriptedSource answers each call from a replaceable function and logs the call as a line of
 * text, so tests can assert both the outcomes and the exact calls made. SteppingClock advances by
 * a fixed step at each reading and ListClock replays a list, which makes every duration
 * predictable. The cases cover the fallback from search to latest, the cap of five candidates,
 * skipped checks after a failure, the ids carried from call to call, and how durations and the
 * final status are derived.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "health/SourceHealthRunner.h"

namespace karvel {
namespace {

SourceManga title(std::string id) {
    SourceManga item;
    item.id = std::move(id);
    item.title = "Title " + item.id;
    return item;
}

// A chapter with an external URL stands for one that cannot be read here; the runner passes over
// such chapters when it picks one to open.
SourceChapter chapter(std::string id, bool readable = true) {
    SourceChapter item;
    item.id = std::move(id);
    item.language = "en";
    if (!readable) item.externalURL = URL::parse("https://elsewhere.example/read");
    return item;
}

// The third member is left empty; only the index and the URL matter to these tests.
SourcePage page(std::int64_t index, std::string url) { return {index, *URL::parse(url), {}}; }

/// A source whose every answer is scripted, and which records the calls it gets.
class ScriptedSource final : public MangaSource {
public:
    ScriptedSource() {
        manifest_.id = "dev.example.scripted";
        manifest_.version = SemanticVersion(2, 3, 4);
    }

    // The default answers make every check pass: one search hit m1, one readable chapter c1 and
    // two pages.
    std::function<SearchPage()> onSearch = [] { return SearchPage{{title("m1")}, 1, false}; };
    std::function<SearchPage()> onLatest = [] { return SearchPage{{title("l1")}, 1, false}; };
    std::function<SourceManga(const std::string&)> onManga = [](const std::string& id) { return title(id); };
    std::function<std::vector<SourceChapter>(const std::string&)> onChapters = [](const std::string&) {
        return std::vector{chapter("c1")};
    };
    std::function<std::vector<SourcePage>(const std::string&)> onPages = [](const std::string&) {
        return std::vector{page(0, "https://img.example/1.jpg"), page(1, "https://img.example/2.jpg")};
    };
    // One line per call, in the order received; a search line shows the query, the page number and
    // the filter count.
    std::vector<std::string> calls;

    const SourceManifest& manifest() const override { return manifest_; }
    SearchPage search(const std::string& query, const std::vector<SourceFilter>& filters,
                      std::int64_t page) override {
        calls.push_back("search " + query + " " + std::to_string(page) + " " + std::to_string(filters.size()));
        return onSearch();
    }
    SearchPage latest(std::int64_t page) override {
        calls.push_back("latest " + std::to_string(page));
        return onLatest();
    }
    SourceManga manga(const std::string& id) override {
        calls.push_back("manga " + id);
        return onManga(id);
    }
    std::vector<SourceChapter> chapters(const std::string& mangaID) override {
        calls.push_back("chapters " + mangaID);
        return onChapters(mangaID);
    }
    std::vector<SourcePage> pages(const std::string& chapterID) override {
        calls.push_back("pages " + chapterID);
        return onPages(chapterID);
    }

private:
    SourceManifest manifest_;
};

class ScriptedProbe final : public SourceImageProbing {
public:
    // A positive answer counts as a loaded image; tests set zero, a negative value or a throw to
    // fail the first-image check.
    std::function<std::int64_t()> answer = [] { return 1; };
    std::vector<std::pair<SourcePage, PageContext>> calls;

    std::int64_t probe(const SourcePage& page, const PageContext& context) override {
        calls.emplace_back(page, context);
        return answer();
    }
};

/// Each reading of the time moves it on by `step` seconds.
class SteppingClock final : public Clock {
public:
    // Readings start at 1000 seconds unless a start is given.
    explicit SteppingClock(double step, double start = 1000) : step_(step), next_(start) {}
    Date now() const override {
        const Date date{next_};
        // next_ is mutable because now() is const, yet every reading has to advance it.
        next_ += step_;
        return date;
    }

private:
    double step_;
    mutable double next_;
};

/// Hands out the given times in order, then repeats the last one.
class ListClock final : public Clock {
public:
    explicit ListClock(std::vector<double> times) : times_(std::move(times)) {}
    Date now() const override {
        // The list must not be empty; once read_ passes the end, every later reading returns the
        // last time.
        const double time = times_[std::min(read_, times_.size() - 1)];
        ++read_;
        return Date{time};
    }

private:
    std::vector<double> times_;
    mutable std::size_t read_ = 0;
};

const SourceHealthOutcome passed = SourceHealthOutcome::passed();
const SourceHealthOutcome skipped = SourceHealthOutcome::skipped("dependencyFailed");
// Builds a failed outcome whose details are always present.
SourceHealthOutcome failed(std::string code, std::string details) {
    return SourceHealthOutcome::failed(std::move(code), std::move(details));
}

std::vector<SourceHealthOutcome> outcomesOf(const SourceHealthReport& report) {
    std::vector<SourceHealthOutcome> outcomes;
    for (const auto& result : report.checks) outcomes.push_back(result.outcome);
    return outcomes;
}

// Matches any logged call that starts with the prefix, so "manga c" finds a details call for manga
// c.
bool called(const ScriptedSource& source, std::string_view prefix) {
    for (const auto& call : source.calls) {
        if (call.starts_with(prefix)) return true;
    }
    return false;
}

TEST(SourceHealthRunnerTests, OutcomesAndStatusOfScriptedRuns) {
    // An empty result page, used to make search or latest return no items.
    const auto nothing = [] { return SearchPage{{}, 1, false}; };
    struct Case {
        const char* name;
        std::function<void(ScriptedSource&, ScriptedProbe&)> script;
        std::vector<SourceHealthOutcome> outcomes;
        SourceHealthStatus status;
    } cases[] = {
        {"every check passes", [](ScriptedSource&, ScriptedProbe&) {},
         {passed, passed, passed, passed, passed}, SourceHealthStatus::operational},
        {"search empty, latest has items",
         [&](ScriptedSource& s, ScriptedProbe&) { s.onSearch = nothing; },
         {passed, passed, passed, passed, passed}, SourceHealthStatus::operational},
        {"search empty, latest empty",
         [&](ScriptedSource& s, ScriptedProbe&) { s.onSearch = nothing; s.onLatest = nothing; },
         {failed("contentUnavailable", "contentUnavailable"), skipped, skipped, skipped, skipped},
         SourceHealthStatus::broken},
        {"search empty, latest throws",
         [&](ScriptedSource& s, ScriptedProbe&) {
             // Search returns nothing, so the runner falls back to latest. When latest throws, the
             // search check still reports contentUnavailable rather than latest's timeout.
             s.onSearch = nothing;
             s.onLatest = [] () -> SearchPage { throw SourceError::timeout(); };
         },
         {failed("contentUnavailable", "contentUnavailable"), skipped, skipped, skipped, skipped},
         SourceHealthStatus::broken},
        {"search throws",
         [](ScriptedSource& s, ScriptedProbe&) {
             // A thrown SourceError supplies its code as the failure code and its full description
             // as the details, and the four later checks are skipped.
             s.onSearch = [] () -> SearchPage { throw SourceError::parseFailed("x"); };
         },
         {failed("parseFailed", R"(parseFailed(details: Optional("x")))"), skipped, skipped, skipped, skipped},
         SourceHealthStatus::broken},
        {"search throws a policy violation",
         [](ScriptedSource& s, ScriptedProbe&) {
             s.onSearch = [] () -> SearchPage {
                 throw SourceError::policyViolation(PolicyViolation::domainNotAllowed("b.example"));
             };
         },
         {failed("policyViolation",
                 R"(policyViolation(SourceAPI.PolicyViolation.domainNotAllowed("b.example")))"),
          skipped, skipped, skipped, skipped},
         SourceHealthStatus::broken},
        {"details throw",
         [](ScriptedSource& s, ScriptedProbe&) {
             // Only the details call fails, so search stays passed and the run is broken.
             s.onManga = [](const std::string&) -> SourceManga { throw SourceError::forbidden(); };
         },
         {passed, failed("forbidden", "forbidden"), skipped, skipped, skipped}, SourceHealthStatus::broken},
        {"details load, no readable chapter",
         [](ScriptedSource& s, ScriptedProbe&) {
             // Both candidates load but offer only external chapters, so the chapters check fails
             // with contentUnavailable.
             s.onSearch = [] { return SearchPage{{title("a"), title("b")}, 1, false}; };
             s.onChapters = [](const std::string&) { return std::vector{chapter("x", false)}; };
         },
         {passed, passed, failed("contentUnavailable", "contentUnavailable"), skipped, skipped},
         SourceHealthStatus::broken},
        {"details load, chapters throw",
         [](ScriptedSource& s, ScriptedProbe&) {
             s.onChapters = [](const std::string&) -> std::vector<SourceChapter> {
                 // The error's retry-after value shows up in the details text.
                 throw SourceError::rateLimited(120.0);
             };
         },
         {passed, passed, failed("rateLimited", "rateLimited(retryAfter: Optional(120.0))"), skipped, skipped},
         SourceHealthStatus::broken},
        {"readable-less first candidate, last candidate's details throw",
         [](ScriptedSource& s, ScriptedProbe&) {
             // Candidate a loads but has no chapters, and b's details throw. Details still count
             // as passed because a loaded, and chapters reports contentUnavailable, not b's
             // unauthorized error.
             s.onSearch = [] { return SearchPage{{title("a"), title("b")}, 1, false}; };
             s.onManga = [](const std::string& id) -> SourceManga {
                 if (id == "b") throw SourceError::unauthorized();
                 return title(id);
             };
             s.onChapters = [](const std::string&) { return std::vector<SourceChapter>{}; };
         },
         {passed, passed, failed("contentUnavailable", "contentUnavailable"), skipped, skipped},
         SourceHealthStatus::broken},
        {"pages empty",
         [](ScriptedSource& s, ScriptedProbe&) { s.onPages = [](const std::string&) { return std::vector<SourcePage>{}; }; },
         {passed, passed, passed, failed("contentUnavailable", "contentUnavailable"), skipped},
         SourceHealthStatus::broken},
        {"pages throw",
         [](ScriptedSource& s, ScriptedProbe&) {
             // The details come from the error's description, its text included.
             s.onPages = [](const std::string&) -> std::vector<SourcePage> { throw SourceError::unknown("HTTP 418"); };
         },
         {passed, passed, passed, failed("unknown", R"(unknown(details: Optional("HTTP 418")))"), skipped},
         SourceHealthStatus::broken},
        {"probe returns 0",
         [](ScriptedSource&, ScriptedProbe& p) { p.answer = [] { return 0; }; },
         {passed, passed, passed, passed, failed("contentUnavailable", "contentUnavailable (https://img.example/1.jpg)")},
         SourceHealthStatus::partialOutage},
        {"probe returns less than 0",
         [](ScriptedSource&, ScriptedProbe& p) { p.answer = [] { return -5; }; },
         {passed, passed, passed, passed, failed("contentUnavailable", "contentUnavailable (https://img.example/1.jpg)")},
         SourceHealthStatus::partialOutage},
        {"probe throws a source error",
         [](ScriptedSource&, ScriptedProbe& p) {
             // A probe failure appends the probed page's URL in parentheses to the details.
             // Because only the image check fails, the status is partialOutage rather than broken.
             p.answer = []() -> std::int64_t { throw SourceError::policyViolation(PolicyViolation::responseTooLarge(9, 8)); };
         },
         {passed, passed, passed, passed,
          failed("policyViolation",
                 "policyViolation(SourceAPI.PolicyViolation.responseTooLarge(actual: 9, maximum: 8)) "
                 "(https://img.example/1.jpg)")},
         SourceHealthStatus::partialOutage},
        {"probe throws another error",
         [](ScriptedSource&, ScriptedProbe& p) {
             // An error that is not a SourceError is reported as unknown, with its message as the
             // details.
             p.answer = []() -> std::int64_t { throw std::runtime_error("decoder gave up"); };
         },
         {passed, passed, passed, passed, failed("unknown", "decoder gave up (https://img.example/1.jpg)")},
         SourceHealthStatus::partialOutage},
        {"probe throws something that is no exception",
         [](ScriptedSource&, ScriptedProbe& p) { p.answer = []() -> std::int64_t { throw 42; }; },
         {passed, passed, passed, passed, failed("unknown", "unexpected failure (https://img.example/1.jpg)")},
         SourceHealthStatus::partialOutage},
    };
    // Each case gets a new source, probe and clock. The report must list all five checks in order,
    // give skipped checks zero duration, and take the source id and version from the manifest.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSource source;
        ScriptedProbe probe;
        c.script(source, probe);
        SteppingClock clock(0.001);
        const auto report = SourceHealthRunner(clock).run(source, "clock", probe);
        ASSERT_EQ(report.checks.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(report.checks[i].check, allSourceHealthChecks[i]);
            if (report.checks[i].outcome.kind() == SourceHealthOutcome::Kind::skipped) {
                EXPECT_EQ(report.checks[i].durationMilliseconds, 0);
            }
        }
        EXPECT_EQ(outcomesOf(report), c.outcomes);
        EXPECT_EQ(report.status, c.status);
        EXPECT_EQ(report.sourceID, "dev.example.scripted");
        EXPECT_EQ(report.sourceVersion, SemanticVersion(2, 3, 4));
    }
}

TEST(SourceHealthRunnerTests, SearchesWithTheQueryAsGivenAndFallsBackToLatestOnlyWhenEmpty) {
    ScriptedSource found;
    ScriptedProbe probe;
    SourceHealthRunner runner;
    // The query is passed on with its spaces kept; the logged line shows page 1 and zero filters.
    runner.run(found, "  Clock work ", probe);
    EXPECT_EQ(found.calls.front(), "search   Clock work  1 0");
    // A non-empty search means latest is never called, and the first hit is opened next.
    EXPECT_FALSE(called(found, "latest"));
    EXPECT_EQ(found.calls[1], "manga m1");

    ScriptedSource fallback;
    fallback.onSearch = [] { return SearchPage{{}, 1, false}; };
    runner.run(fallback, "q", probe);
    // Latest is asked for page 1 only after search came back empty.
    EXPECT_EQ(fallback.calls[1], "latest 1");
    EXPECT_EQ(fallback.calls[2], "manga l1");  // the candidates are latest's items

    ScriptedSource failing;
    failing.onSearch = [] () -> SearchPage { throw SourceError::parseFailed("x"); };
    runner.run(failing, "q", probe);
    // A search that throws ends the run: there is no fallback to latest and no further call.
    EXPECT_EQ(failing.calls, std::vector<std::string>{"search q 1 0"});
}

TEST(SourceHealthRunnerTests, TriesAtMostFiveCandidatesAndReportsTheLastFailure) {
    ScriptedSource source;
    source.onSearch = [] {
        SearchPage page{{}, 1, false};
        // Seven hits, of which only the first five may be tried.
        for (int i = 1; i <= 7; ++i) page.items.push_back(title("m" + std::to_string(i)));
        return page;
    };
    // Every details call fails with the id as its text, so the reported failure shows which
    // candidate was tried last.
    source.onManga = [](const std::string& id) -> SourceManga { throw SourceError::unknown(id); };
    ScriptedProbe probe;
    const auto report = SourceHealthRunner().run(source, "q", probe);
    EXPECT_EQ(source.calls, (std::vector<std::string>{"search q 1 0", "manga m1", "manga m2", "manga m3",
                                                      "manga m4", "manga m5"}));
    EXPECT_EQ(report.checks[1].outcome, failed("unknown", R"(unknown(details: Optional("m5")))"));
    // With no candidate loaded, the probe is never reached.
    EXPECT_TRUE(probe.calls.empty());
}

TEST(SourceHealthRunnerTests, SumsTheCallsOfEveryCandidateTried) {
    ScriptedSource source;
    source.onSearch = [] { return SearchPage{{title("a"), title("b"), title("c")}, 1, false}; };
    // Candidate a has only an external chapter, so the runner moves on to b, whose first chapter
    // is external and whose second is readable.
    source.onChapters = [](const std::string& id) {
        if (id == "a") return std::vector{chapter("ext", false)};
        return std::vector{chapter("x-" + id, false), chapter("r-" + id)};
    };
    ScriptedProbe probe;
    // Every reading of the clock is 0.25 s later: each call lasts 250 ms.
    SteppingClock clock(0.25);
    const auto report = SourceHealthRunner(clock).run(source, "q", probe);
    EXPECT_EQ(outcomesOf(report), (std::vector{passed, passed, passed, passed, passed}));
    // The seven timed calls are details and chapters for a and for b, plus search, pages for r-b
    // and the probe. Details and chapters each add up two calls, giving 500 ms.
    EXPECT_EQ(report.checks[0].durationMilliseconds, 250);
    EXPECT_EQ(report.checks[1].durationMilliseconds, 500);
    EXPECT_EQ(report.checks[2].durationMilliseconds, 500);
    EXPECT_EQ(report.checks[3].durationMilliseconds, 250);
    EXPECT_EQ(report.checks[4].durationMilliseconds, 250);
    // Candidate c is never opened; the first readable chapter of b is the one read.
    EXPECT_FALSE(called(source, "manga c"));
    EXPECT_EQ(source.calls.back(), "pages r-b");
    // checkedAt is the 15th reading, after the last check: two per call, seven calls.
    EXPECT_EQ(report.checkedAt, (Date{1000 + 14 * 0.25}));
}

TEST(SourceHealthRunnerTests, FollowsTheIdentifiersTheSourceReturns) {
    ScriptedSource source;
    // The details correct the search item's id; chapters and the probe use theirs.
    source.onManga = [](const std::string&) { return title("canonical-7"); };
    source.onChapters = [](const std::string&) {
        return std::vector{chapter("external", false), chapter("ch-2"), chapter("ch-3")};
    };
    source.onPages = [](const std::string&) {
        return std::vector{page(7, "https://img.example/7.jpg"), page(0, "https://img.example/0.jpg")};
    };
    ScriptedProbe probe;
    // The chapters call uses the id returned by the details rather than the search hit m1, and
    // pages uses the first readable chapter.
    const auto report = SourceHealthRunner().run(source, "q", probe);
    EXPECT_EQ(report.status, SourceHealthStatus::operational);
    EXPECT_EQ(source.calls, (std::vector<std::string>{"search q 1 0", "manga m1", "chapters canonical-7",
                                                      "pages ch-2"}));
    ASSERT_EQ(probe.calls.size(), 1u);
    // The probe gets the first page in the returned list, index 7, not the page with the lowest
    // index.
    EXPECT_EQ(probe.calls[0].first, page(7, "https://img.example/7.jpg"));
    // PageContext carries the source id, the manga id from the details, the chapter id and the
    // page index.
    EXPECT_EQ(probe.calls[0].second, (PageContext{"dev.example.scripted", "canonical-7", "ch-2", 7}));
}

TEST(SourceHealthRunnerTests, DurationsAreWholeMillisecondsAndNeverNegative) {
    ScriptedSource source;
    ScriptedProbe probe;
    // search: 1.9996 s; details: set back by 5 s; chapters: 0.0004 s; pages: 3 s; image: 0.
    ListClock clock({1000, 1001.9996, 1001.9996, 996.9996, 996.9996, 997, 997, 1000, 1000, 1000, 1000});
    // The readings pair up as start and end of each check, and the eleventh reading becomes
    // checkedAt.
    const auto report = SourceHealthRunner(clock).run(source, "q", probe);
    // 1.9996 s is 1999.6 ms, reported as 1999: the fraction is dropped, not rounded.
    EXPECT_EQ(report.checks[0].durationMilliseconds, 1999);
    // A clock set back gives a negative span, which is clamped to 0.
    EXPECT_EQ(report.checks[1].durationMilliseconds, 0);
    // 0.4 ms also truncates to 0.
    EXPECT_EQ(report.checks[2].durationMilliseconds, 0);
    EXPECT_EQ(report.checks[3].durationMilliseconds, 3000);
    EXPECT_EQ(report.checks[4].durationMilliseconds, 0);
    EXPECT_EQ(report.checkedAt, Date{1000});

    // Failed searches are timed too, fallback included.
    ScriptedSource empty;
    empty.onSearch = [] { return SearchPage{{}, 1, false}; };
    empty.onLatest = [] { return SearchPage{{}, 1, false}; };
    // The first reading is 0 and every later one is 2.5, so the search check measures 2500 ms.
    ListClock slow({0, 2.5});
    EXPECT_EQ(SourceHealthRunner(slow).run(empty, "q", probe).checks[0].durationMilliseconds, 2500);
}

TEST(SourceHealthRunnerTests, AnErrorWithoutTextIsStillDescribed) {
    // The same words the command line prints for such an error.
    ScriptedSource source;
    // An exception with an empty message gets the fallback text, the same one used for a throw
    // that is no exception.
    source.onSearch = [] () -> SearchPage { throw std::logic_error(""); };
    ScriptedProbe probe;
    const auto report = SourceHealthRunner().run(source, "q", probe);
    EXPECT_EQ(report.checks[0].outcome, failed("unknown", "unexpected failure"));
    EXPECT_EQ(report.status, SourceHealthStatus::broken);
}

}  // namespace
}  // namespace karvel
