#pragma once

#include <optional>
#include <string>

#include "contract/SourceManga.h"
#include "declarative/DateParsing.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "declarative/MangaMapping.h"
#include "parsing/StructuredDocument.h"
#include "platform/URL.h"

namespace karvel {

/// A manga mapping with its date rule prepared once, for the records of one
/// response. Holds a reference to the mapping, which must outlive it.
class PreparedMangaMapping {
public:
    explicit PreparedMangaMapping(const MangaMapping& mapping);

    const MangaMapping& mapping() const noexcept { return *mapping_; }
    const DateParsingPlan* latestChapterDates() const noexcept {
        return latestChapterDates_ ? &*latestChapterDates_ : nullptr;
    }

private:
    const MangaMapping* mapping_;
    std::optional<DateParsingPlan> latestChapterDates_;
};

/// One record as a manga. Fields are read in a fixed order (cover, id, title, the
/// lists, description, status, tags, rating, viewer hint, type, trackers, latest
/// chapter) and the first failing rule ends the mapping. With `preservedID` the
/// id rule is not evaluated and the id is that text unchanged. A missing id or
/// title is "Required field is missing"; a cover that forms no URL is left out.
SourceManga mapManga(const StructuredRecord& record, const PreparedMangaMapping& mapping, const URL& baseURL,
                     const OperationValues& values, const std::optional<std::string>& preservedID = std::nullopt);
SourceManga mapManga(const StructuredRecord& record, const MangaMapping& mapping, const URL& baseURL,
                     const OperationValues& values, const std::optional<std::string>& preservedID = std::nullopt);

}  // namespace karvel
