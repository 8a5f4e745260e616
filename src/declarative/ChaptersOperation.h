#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "contract/SourceChapter.h"
#include "declarative/ChapterRecordMapping.h"

namespace karvel {

class DeclarativeMangaSource;

/// One page of a chapters run: its chapters in record order, how many records the
/// records path selected, and the id texts of those records (repeats kept).
struct ChapterPage {
    std::vector<SourceChapter> chapters;
    std::int64_t recordCount = 0;
    std::vector<std::string> recordIDs;
};

/// One request of the chapters operation for a page and offset. Records that
/// fail are skipped while another maps; with none mapped, the first failure is
/// thrown.
ChapterPage fetchChapterPage(const DeclarativeMangaSource& source, const PreparedChapterMapping& mapping,
                             const std::string& mangaID, std::int64_t page, std::int64_t offset);

/// The chapters of a manga: one request without a `pageSize`; with one, pages in
/// turn until a short page, a page without a new record id, or the last page
/// allowed (`maximumPages`, else 20), repeated chapter ids removed.
std::vector<SourceChapter> runChaptersOperation(const DeclarativeMangaSource& source, const std::string& mangaID);

}  // namespace karvel
