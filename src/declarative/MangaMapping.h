/*
 * Declares the mapping for one manga record, with JSON conversion and member-wise equality. It
 * holds two required extraction rules, fifteen optional ones and an optional date rule.
 */
#pragma once

#include <optional>

#include "declarative/DateParsingRule.h"
#include "parsing/ExtractionRule.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// How one record becomes a `SourceManga`: one rule per field.
struct MangaMapping {
    ExtractionRule id;
    ExtractionRule title;
    std::optional<ExtractionRule> alternativeTitles;
    std::optional<ExtractionRule> authors;
    std::optional<ExtractionRule> artists;
    std::optional<ExtractionRule> description;
    std::optional<ExtractionRule> coverURL;
    std::optional<ExtractionRule> status;
    std::optional<ExtractionRule> tags;
    std::optional<ExtractionRule> contentRating;
    std::optional<ExtractionRule> viewerHint;
    std::optional<ExtractionRule> publicationType;
    std::optional<ExtractionRule> aniListID;
    std::optional<ExtractionRule> myAnimeListID;
    std::optional<ExtractionRule> latestChapterTitle;
    std::optional<ExtractionRule> latestChapterNumber;
    std::optional<ExtractionRule> latestChapterDate;
    // Not an extraction rule: PreparedMangaMapping turns it into date formatters for the latest
    // chapter.
    std::optional<DateParsingRule> latestChapterDateFormat;

    // Defaulted, so two mappings are equal only when every rule matches.
    bool operator==(const MangaMapping&) const = default;
    static MangaMapping fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
