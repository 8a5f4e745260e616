#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contract/SourceChapter.h"
#include "declarative/ChapterMapping.h"
#include "declarative/DateParsing.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "parsing/StructuredDocument.h"
#include "platform/URL.h"

namespace karvel {

/// A chapter mapping with its date rule prepared once, for every record of a
/// chapters call. Holds a reference to the mapping, which must outlive it.
class PreparedChapterMapping {
public:
    explicit PreparedChapterMapping(const ChapterMapping& mapping);

    const ChapterMapping& mapping() const noexcept { return *mapping_; }
    /// Nothing when the mapping has no `publishedAtDate`.
    const DateParsingPlan* publishedAtDates() const noexcept {
        return publishedAtDates_ ? &*publishedAtDates_ : nullptr;
    }

private:
    const ChapterMapping* mapping_;
    std::optional<DateParsingPlan> publishedAtDates_;
};

/// The id rule's text of a chapter record, as `mapChapter` reads it; nothing for
/// no text. Lets a caller that needs the id anyway read it once.
struct ChapterRecordID {
    std::optional<std::string> text;
};

/// One record as a chapter of `mangaID`, or nothing when a rule drops it (a
/// `skipWhenTrue` text reading "true", an external link that is not a plain https
/// address). Fields are read in a fixed order: skip test, date, external link, id,
/// title, chapter and volume number, language, scanlator. A missing id or language
/// is "Required field is missing". `knownID`, when given, stands for the id rule's
/// evaluation.
std::optional<SourceChapter> mapChapter(const StructuredRecord& record, const PreparedChapterMapping& mapping,
                                        const OperationValues& values, const std::string& mangaID,
                                        const ChapterRecordID* knownID = nullptr);

/// The id rule's text of a record (evaluated, transformed, scalar), or nothing.
ChapterRecordID chapterRecordID(const StructuredRecord& record, const ChapterMapping& mapping,
                                const OperationValues& values);

/// A chapter's link to a reader outside the app: an absolute https address with a
/// host and no user information, of at most 2,048 bytes, kept as written.
std::optional<URL> externalChapterURL(std::string_view text);

/// A chapter or volume number: the whole text read as a decimal in the C locale,
/// no blank before it; nothing for any other text, and nothing for a text that
/// reads as not-a-number, which no ordering of chapters could place.
std::optional<double> chapterNumberValue(std::string_view text);

}  // namespace karvel
