#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "contract/SourceLatestChapter.h"
#include "declarative/DateParsing.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "declarative/MangaMapping.h"
#include "parsing/StructuredDocument.h"

namespace karvel {

/// The manga's identifiers at the outside trackers: "anilist" and "myanimelist",
/// each present only when its rule finds a text of numeric characters.
std::map<std::string, std::string> mapTrackerIDs(const StructuredRecord& record, const MangaMapping& mapping,
                                                 const OperationValues& values);

/// The manga's newest chapter from the three latest-chapter rules; absent when
/// none of title, number and date is found. `latestChapterDates`, when given, is
/// the mapping's date rule prepared once for many records.
std::optional<SourceLatestChapter> mapLatestChapter(const StructuredRecord& record, const MangaMapping& mapping,
                                                    const OperationValues& values,
                                                    const DateParsingPlan* latestChapterDates = nullptr);

/// A chapter number read from free text: commas become points, everything but
/// numeric characters and points is dropped, and the rest must be a decimal.
std::optional<double> parseChapterNumber(std::string_view text);

}  // namespace karvel
