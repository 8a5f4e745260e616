#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/CatalogueFeed.h"
#include "contract/MangaSource.h"
#include "contract/SourceManifest.h"
#include "platform/Date.h"
#include "platform/JSONValue.h"

namespace karvel::cli {

/// What the catalogue report learned of a source: the size of its catalogue and
/// whether it was read to its end, and how complete the first few manga are.
struct CatalogueReport {
    /// Distinct manga identifiers met on every listing page read.
    std::size_t catalogue = 0;
    /// False only when the walk stopped at one of its caps.
    bool catalogueComplete = true;
    /// The description of the first listing failure, which ended the walk.
    std::optional<std::string> listError;
    std::size_t sampled = 0;
    /// Sampled manga with a non-blank description, an author or artist, a tag,
    /// a known status, a cover.
    std::size_t description = 0;
    std::size_t authors = 0;
    std::size_t tags = 0;
    std::size_t status = 0;
    std::size_t cover = 0;
    /// Per sampled manga with a non-empty chapter list, in sample order.
    std::vector<std::size_t> chapters;
    std::vector<std::size_t> duplicateNumbers;
    std::vector<std::size_t> unnumbered;
    /// The newest chapter date of each such manga that has one, newest first.
    std::vector<Date> newestDates;
    std::size_t readable = 0;
    std::size_t unreadable = 0;

    /// The report line's nineteen members.
    JSONValue toJSON(const SourceManifest& manifest) const;
};

/// The report's bounds: manga sampled from page 1, listing pages read, and the
/// identifiers after which no further page is asked for.
struct CatalogueReportLimits {
    std::size_t sample = 5;
    std::int64_t pages = 60;
    std::size_t identifiers = 6'000;
};

/// Reads page 1, checks the details, chapters and highest-numbered chapter's
/// pages of its leading manga, then walks the rest of the listing. One request
/// at a time; a failed listing page ends the walk and is recorded, the failures
/// of single probes are dropped. Throws nothing the source throws.
CatalogueReport reportCatalogue(MangaSource& source, CatalogueFeed feed, const CatalogueReportLimits& limits = {});

}  // namespace karvel::cli
