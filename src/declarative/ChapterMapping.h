/*
 * Declares the rules that turn one structured record into a chapter. The id and language rules are
 * required. The other fields, a skip test and a date rule for the published text are optional. The
 * type can be read from and written to JSON, and compared member by member.
 */
#pragma once

#include <optional>

#include "declarative/DateParsingRule.h"
#include "parsing/ExtractionRule.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// How one record becomes a `SourceChapter`; `skipWhenTrue` drops the record
/// when it reads true.
struct ChapterMapping {
    ExtractionRule id;
    std::optional<ExtractionRule> title;
    std::optional<ExtractionRule> chapterNumber;
    std::optional<ExtractionRule> volumeNumber;
    ExtractionRule language;
    std::optional<ExtractionRule> scanlator;
    std::optional<ExtractionRule> publishedAt;
    std::optional<DateParsingRule> publishedAtDate;
    std::optional<ExtractionRule> externalURL;
    std::optional<ExtractionRule> skipWhenTrue;

    bool operator==(const ChapterMapping&) const = default;
    static ChapterMapping fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
