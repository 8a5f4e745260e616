#pragma once

#include <string>

#include "contract/MangaSource.h"
#include "health/SourceHealthReport.h"
#include "health/SourceImageProbing.h"
#include "platform/Date.h"

namespace karvel {

/// Checks whether a reader can find a title in a source, open it, list its
/// chapters and pages, and load the first page image. Keeps nothing between
/// runs; one runner may serve any number of runs.
class SourceHealthRunner {
public:
    /// Times the checks with the wall clock.
    SourceHealthRunner();
    /// Times the checks and stamps the report with `clock`, which must outlive the runner.
    explicit SourceHealthRunner(const Clock& clock) : clock_(&clock) {}
    explicit SourceHealthRunner(const Clock&&) = delete;

    /// Runs search, manga details, chapters, pages and first image in that order,
    /// calling the source and the probe one at a time. Never throws: every error
    /// becomes a failed check, and the checks after a failed one are skipped.
    /// `query` goes to the source as given.
    SourceHealthReport run(MangaSource& source, const std::string& query,
                           SourceImageProbing& imageProbe) const;

private:
    const Clock* clock_;
};

}  // namespace karvel
