/*
 * Maps chapter records to `SourceChapter` values. A `PreparedChapterMapping` builds the date plan
 * once so that `mapChapter` can reuse it for every record. `chapterRecordID` evaluates only the id
 * rule, so a caller can pass that result back as `knownID` instead of evaluating the rule twice.
 * `externalChapterURL` and `chapterNumberValue` check link and number texts. Optional fields are
 * read with `fieldText` marked not required, while id and language are read as required.
 */
#include "declarative/ChapterRecordMapping.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

#include "contract/SourceError.h"
#include "declarative/ExtractionTransforms.h"
#include "declarative/RuleEvaluation.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// A link text longer than this is rejected before any parsing is attempted.
constexpr std::size_t maximumExternalURLBytes = 2048;

// A rule without transforms gets a static empty list, so callers always receive a reference that
// stays valid after the call.
const std::vector<ExtractionTransform>& transformsOf(const ExtractionRule& rule) {
    static const std::vector<ExtractionTransform> none;
    return rule.transforms ? *rule.transforms : none;
}

// Reads a rule's text as not required; every caller here treats an empty result as absent.
std::string optionalText(const StructuredRecord& record, const ExtractionRule& rule, const OperationValues& values) {
    return fieldText(record, rule, values, false);
}

// An empty title or scanlator is left unset rather than stored as an empty string.
std::optional<std::string> presentText(std::string text) {
    if (text.empty()) return std::nullopt;
    return text;
}

// The C numeric locale, created once on first use, so that `chapterNumberValue` reads "1.5" with a
// dot whatever the process locale is.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// The C whitespace set: space plus the codes 9 through 13 (tab, newline, vertical tab, form feed,
// carriage return).
bool isCBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

// The date plan is built only when a `publishedAtDate` rule exists; otherwise `publishedAtDates()`
// returns null.
PreparedChapterMapping::PreparedChapterMapping(const ChapterMapping& mapping) : mapping_(&mapping) {
    if (mapping.publishedAtDate) publishedAtDates_ = makeDateFormatters(*mapping.publishedAtDate);
}

ChapterRecordID chapterRecordID(const StructuredRecord& record, const ChapterMapping& mapping,
                                const OperationValues& values) {
    // Evaluates the id rule, applies its transforms, then takes the scalar text; any error from
    // evaluation escapes to the caller.
    return {scalarText(applyTransforms(evaluateRule(record, mapping.id, values), transformsOf(mapping.id)))};
}

std::optional<SourceChapter> mapChapter(const StructuredRecord& record, const PreparedChapterMapping& prepared,
                                        const OperationValues& values, const std::string& mangaID,
                                        const ChapterRecordID* knownID) {
    const ChapterMapping& mapping = prepared.mapping();
    SourceChapter chapter;

    if (mapping.skipWhenTrue) {
        const std::string skip = optionalText(record, *mapping.skipWhenTrue, values);
        // The comparison ignores case, so "TRUE" and "True" also drop the record; any other text,
        // "1" included, keeps it.
        if (!skip.empty() && text::lowercase(skip) == "true") return std::nullopt;
    }
    if (mapping.publishedAt) {
        // Read even without a date rule, so that its failures still fail the record.
        const std::string date = optionalText(record, *mapping.publishedAt, values);
        // Without a date plan the text is read and then discarded; a text no format accepts leaves
        // `publishedAt` unset instead of failing the record.
        if (!date.empty() && prepared.publishedAtDates()) chapter.publishedAt = parseDate(date, *prepared.publishedAtDates());
    }
    if (mapping.externalURL) {
        const std::string link = optionalText(record, *mapping.externalURL, values);
        if (!link.empty()) {
            chapter.externalURL = externalChapterURL(link);
            // A non-empty link that fails the checks drops the whole record, not just the link.
            if (!chapter.externalURL) return std::nullopt;
        }
    }
    if (knownID) {
        // An id rule that gave no text or an empty text fails the record with the same message as
        // a missing required field.
        if (!knownID->text || knownID->text->empty())
            throw SourceError::parseFailed(std::string("Required field is missing"));
        chapter.id = *knownID->text;
    } else {
        chapter.id = fieldText(record, mapping.id, values, true);
    }
    if (mapping.title) chapter.title = presentText(optionalText(record, *mapping.title, values));
    // A number text that is empty, does not read in full as a decimal, or is NaN leaves the number
    // unset.
    if (mapping.chapterNumber) chapter.chapterNumber = chapterNumberValue(optionalText(record, *mapping.chapterNumber, values));
    if (mapping.volumeNumber) chapter.volumeNumber = chapterNumberValue(optionalText(record, *mapping.volumeNumber, values));
    chapter.language = fieldText(record, mapping.language, values, true);
    if (mapping.scanlator) chapter.scanlator = presentText(optionalText(record, *mapping.scanlator, values));
    // The manga id comes from the caller, not from the record.
    chapter.mangaID = mangaID;
    return chapter;
}

std::optional<URL> externalChapterURL(std::string_view text) {
    if (text.size() > maximumExternalURLBytes) return std::nullopt;
    auto url = URL::parseFetched(text);
    if (!url || text::asciiLowercase(url->scheme()) != "https") return std::nullopt;
    if (!url->host() || url->host()->empty() || url->userInfo()) return std::nullopt;
    return url;
}

std::optional<double> chapterNumberValue(std::string_view text) {
    if (text.empty() || isCBlank(text.front())) return std::nullopt;
    const std::string terminated(text);  // the C conversion needs a terminated text
    char* end = nullptr;
    const double number = strtod_l(terminated.c_str(), &end, cLocale());
    if (end != terminated.c_str() + terminated.size() || std::isnan(number)) return std::nullopt;
    return number;
}

}  // namespace karvel
