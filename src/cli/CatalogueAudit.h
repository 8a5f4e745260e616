#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/CatalogueFeed.h"
#include "contract/MangaSource.h"
#include "contract/SourceManifest.h"
#include "platform/Date.h"
#include "platform/JSONValue.h"

namespace karvel::cli {

/// What the catalogue audit learned of a source: how far its feed goes within
/// the audit's limits, and how the chapters of the first few manga look.
struct CatalogueAudit {
    /// Distinct manga identifiers the walk met.
    std::size_t catalogue = 0;
    /// The walk stopped at a limit while the feed announced more.
    bool truncated = false;
    /// The description of the listing failure that ended the walk.
    std::optional<std::string> listError;
    std::size_t sampled = 0;
    /// Per sampled manga with a non-empty chapter list, in sample order.
    std::vector<std::size_t> chapterCounts;
    std::optional<Date> newestChapter;
    std::size_t readable = 0;
    std::size_t unreadable = 0;

    /// The audit line's nine members, every value text.
    JSONValue toJSON(const SourceManifest& manifest) const;
};

/// The audit's bounds: feed pages read, identifiers after which no further page
/// is asked for, manga sampled.
struct CatalogueAuditLimits {
    std::int64_t pages = 8;
    std::size_t identifiers = 400;
    std::size_t sample = 3;
};

/// Walks the feed, then lists the chapters of the first page's leading manga and
/// probes the pages of each one's last and first chapter by number. One request
/// at a time; a failed listing page ends the walk and is recorded, the failures
/// of single probes are dropped. Throws nothing the source throws.
CatalogueAudit auditCatalogue(MangaSource& source, CatalogueFeed feed, const CatalogueAuditLimits& limits = {});

}  // namespace karvel::cli
