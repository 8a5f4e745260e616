#include "health/SourceHealthRunner.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "contract/SourceError.h"
#include "platform/Error.h"

namespace karvel {

namespace {

// No more candidates than this are opened, which bounds a run to eleven source calls.
constexpr std::size_t maximumCandidates = 5;

SourceHealthOutcome failureOutcome(const SourceError& error) {
    return SourceHealthOutcome::failed(std::string(error.caseName()), error.description());
}

// The details are the text the front end prints after "error: " for the same
// error, so a report reads like the command line would have.
SourceHealthOutcome failureOutcome(std::exception_ptr failure) {
    const auto unknown = [](std::string details) {
        return SourceHealthOutcome::failed("unknown", std::move(details));
    };
    try {
        std::rethrow_exception(failure);
    } catch (const SourceError& error) {
        return failureOutcome(error);
    } catch (...) {
        return unknown(describeCurrentException());
    }
}

// Whole milliseconds from `start` to `end`, cut toward zero; a clock set back gives 0.
std::int64_t wholeMilliseconds(Date start, Date end) {
    const double milliseconds = (end.secondsSince1970 - start.secondsSince1970) * 1000.0;
    if (!(milliseconds > 0)) return 0;
    constexpr double ceiling = 9.2e18;  // below 2^63, so the conversion is defined
    if (milliseconds >= ceiling) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(milliseconds);
}

// The search, or the first latest page when the search finds nothing. The latest
// feed's own failure is never reported: the empty search stands.
SearchPage searchCandidates(MangaSource& source, const std::string& query) {
    SearchPage found = source.search(query, {}, 1);
    if (!found.items.empty()) return found;
    try {
        SearchPage latest = source.latest(1);
        if (!latest.items.empty()) return latest;
    } catch (...) {
    }
    return found;
}

SourceHealthStatus statusOf(const std::vector<SourceHealthCheckResult>& checks) {
    const auto passed = [](const SourceHealthCheckResult& result) {
        return result.outcome == SourceHealthOutcome::passed();
    };
    if (std::all_of(checks.begin(), checks.end(), passed)) return SourceHealthStatus::operational;
    // By position: in a runner's report the first four are the content checks.
    const auto content = checks.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(checks.size(), 4));
    if (std::all_of(checks.begin(), content, passed)) return SourceHealthStatus::partialOutage;
    return SourceHealthStatus::broken;
}

class Run {
public:
    Run(const Clock& clock, MangaSource& source) : clock_(clock), source_(source) {
        results_.reserve(allSourceHealthChecks.size());
    }

    Date now() const { return clock_.now(); }
    std::int64_t millisecondsSince(Date start) const { return wholeMilliseconds(start, now()); }

    void append(SourceHealthCheck check, SourceHealthOutcome outcome, std::int64_t milliseconds) {
        results_.push_back({check, std::move(outcome), milliseconds});
    }
    void appendTimed(SourceHealthCheck check, SourceHealthOutcome outcome, Date start) {
        append(check, std::move(outcome), millisecondsSince(start));
    }

    /// Records a failed check, skips every later one and assembles the report.
    SourceHealthReport fail(SourceHealthCheck check, SourceHealthOutcome outcome, std::int64_t milliseconds) {
        append(check, std::move(outcome), milliseconds);
        const auto later = std::find(allSourceHealthChecks.begin(), allSourceHealthChecks.end(), check) + 1;
        for (auto it = later; it != allSourceHealthChecks.end(); ++it) {
            append(*it, SourceHealthOutcome::skipped("dependencyFailed"), 0);
        }
        return report();
    }

    SourceHealthReport report() {
        SourceHealthReport report;
        const SourceManifest& manifest = source_.manifest();
        report.sourceID = manifest.id;
        report.sourceVersion = manifest.version;
        report.checkedAt = now();
        report.status = statusOf(results_);
        report.checks = std::move(results_);
        return report;
    }

private:
    const Clock& clock_;
    MangaSource& source_;
    std::vector<SourceHealthCheckResult> results_;
};

}  // namespace

SourceHealthRunner::SourceHealthRunner() : clock_(&systemClock()) {}

SourceHealthReport SourceHealthRunner::run(MangaSource& source, const std::string& query,
                                           SourceImageProbing& imageProbe) const {
    Run run(*clock_, source);

    // Search.
    Date start = run.now();
    std::vector<SourceManga> candidates;
    {
        std::optional<SourceHealthOutcome> failure;
        try {
            candidates = searchCandidates(source, query).items;
            if (candidates.empty()) failure = failureOutcome(SourceError::contentUnavailable());
        } catch (...) {
            failure = failureOutcome(std::current_exception());
        }
        if (failure) return run.fail(SourceHealthCheck::search, std::move(*failure), run.millisecondsSince(start));
        run.appendTimed(SourceHealthCheck::search, SourceHealthOutcome::passed(), start);
    }

    // Manga details and chapters: the first candidate whose details open and that
    // has a readable chapter is chosen. Only the last failure of each kind is kept.
    std::int64_t detailsTotal = 0;
    std::int64_t chaptersTotal = 0;
    SourceHealthOutcome lastDetailsFailure = failureOutcome(SourceError::contentUnavailable());
    SourceHealthOutcome lastChaptersFailure = lastDetailsFailure;
    bool detailsSucceeded = false;
    std::optional<SourceManga> selected;
    std::vector<SourceChapter> readable;
    const std::size_t tried = std::min(candidates.size(), maximumCandidates);
    for (std::size_t i = 0; i < tried && !selected; ++i) {
        start = run.now();
        SourceManga details;
        try {
            details = source.manga(candidates[i].id);
        } catch (...) {
            detailsTotal += run.millisecondsSince(start);
            lastDetailsFailure = failureOutcome(std::current_exception());
            continue;
        }
        detailsTotal += run.millisecondsSince(start);
        detailsSucceeded = true;

        // The details' own id, which a source may have corrected, names the title now.
        start = run.now();
        std::vector<SourceChapter> chapters;
        try {
            chapters = source.chapters(details.id);
        } catch (...) {
            chaptersTotal += run.millisecondsSince(start);
            lastChaptersFailure = failureOutcome(std::current_exception());
            continue;
        }
        std::erase_if(chapters, [](const SourceChapter& chapter) { return !chapter.isReadable(); });
        chaptersTotal += run.millisecondsSince(start);
        if (chapters.empty()) {
            lastChaptersFailure = failureOutcome(SourceError::contentUnavailable());
            continue;
        }
        selected = std::move(details);
        readable = std::move(chapters);
    }
    if (!selected) {
        if (!detailsSucceeded) {
            return run.fail(SourceHealthCheck::mangaDetails, std::move(lastDetailsFailure), detailsTotal);
        }
        run.append(SourceHealthCheck::mangaDetails, SourceHealthOutcome::passed(), detailsTotal);
        return run.fail(SourceHealthCheck::chapters, std::move(lastChaptersFailure), chaptersTotal);
    }
    run.append(SourceHealthCheck::mangaDetails, SourceHealthOutcome::passed(), detailsTotal);
    run.append(SourceHealthCheck::chapters, SourceHealthOutcome::passed(), chaptersTotal);

    // Pages of the first readable chapter.
    const SourceChapter& chapter = readable.front();
    start = run.now();
    std::vector<SourcePage> pages;
    {
        std::optional<SourceHealthOutcome> failure;
        try {
            pages = source.pages(chapter.id);
            if (pages.empty()) failure = failureOutcome(SourceError::contentUnavailable());
        } catch (...) {
            failure = failureOutcome(std::current_exception());
        }
        if (failure) return run.fail(SourceHealthCheck::pages, std::move(*failure), run.millisecondsSince(start));
        run.appendTimed(SourceHealthCheck::pages, SourceHealthOutcome::passed(), start);
    }

    // The first image: the first page listed, whatever its index.
    const SourcePage& page = pages.front();
    start = run.now();
    std::optional<SourceHealthOutcome> failure;
    try {
        const PageContext context{source.manifest().id, selected->id, chapter.id, page.index};
        if (imageProbe.probe(page, context) <= 0) failure = failureOutcome(SourceError::contentUnavailable());
    } catch (...) {
        failure = failureOutcome(std::current_exception());
    }
    if (failure) {
        // The image's address closes the details, so an author sees which image failed.
        std::string details = failure->details().value_or("");
        details += " (";
        details += page.imageURL.text();
        details += ')';
        run.appendTimed(SourceHealthCheck::firstImage,
                        SourceHealthOutcome::failed(failure->code().value_or("unknown"), std::move(details)),
                        start);
    } else {
        run.appendTimed(SourceHealthCheck::firstImage, SourceHealthOutcome::passed(), start);
    }
    return run.report();
}

}  // namespace karvel
