/*
 * Maps tracker identifiers and the newest chapter of a manga record from the optional rules of its
 * MangaMapping. Each field is read through fieldText as optional, so a missing value leaves that
 * field out instead of failing. parseChapterNumber turns free text such as "Chapter 12,5" into a
 * number and supplies the latest chapter's number.
 */
#include "declarative/TrackerMapping.h"

#include <charconv>

#include "declarative/DateParsing.h"
#include "declarative/ExtractionTransforms.h"
#include "declarative/RuleEvaluation.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Any numeric code point counts, not only 0–9. The empty string also passes, so callers check for
// emptiness first.
bool isAllNumeric(std::string_view text) {
    for (std::size_t i = 0; i < text.size();)
        if (!text::isNumber(text::nextCodePoint(text, i))) return false;
    return true;
}

}  // namespace

std::map<std::string, std::string> mapTrackerIDs(const StructuredRecord& record, const MangaMapping& mapping,
                                                 const OperationValues& values) {
    std::map<std::string, std::string> identifiers;
    // Each tracker key is paired with a pointer to its rule, so one loop handles both; rules that
    // are unset are skipped.
    const std::pair<const char*, const std::optional<ExtractionRule>*> trackers[] = {
        {"anilist", &mapping.aniListID}, {"myanimelist", &mapping.myAnimeListID}};
    for (const auto& [key, rule] : trackers) {
        if (!*rule) continue;
        std::string text = text::trim(fieldText(record, **rule, values, false));
        if (!text.empty() && isAllNumeric(text)) identifiers.emplace(key, std::move(text));
    }
    return identifiers;
}

std::optional<SourceLatestChapter> mapLatestChapter(const StructuredRecord& record, const MangaMapping& mapping,
                                                    const OperationValues& values,
                                                    const DateParsingPlan* latestChapterDates) {
    // When no latest-chapter rule exists at all, nothing is returned and the record is not read.
    if (!mapping.latestChapterTitle && !mapping.latestChapterNumber && !mapping.latestChapterDate) return std::nullopt;
    SourceLatestChapter latest;
    if (mapping.latestChapterTitle) {
        std::string title = text::trim(fieldText(record, *mapping.latestChapterTitle, values, false));
        if (!title.empty()) latest.title = std::move(title);
    }
    if (mapping.latestChapterNumber) {
        std::string number = fieldText(record, *mapping.latestChapterNumber, values, false);
        if (!number.empty()) latest.number = parseChapterNumber(number);
    }
    if (mapping.latestChapterDate) {
        std::string date = fieldText(record, *mapping.latestChapterDate, values, false);
        // A date is parsed only when a date format is declared. A prepared plan is used when one
        // is given; otherwise formatters are built for this call alone.
        if (!date.empty() && mapping.latestChapterDateFormat)
            latest.publishedAt = latestChapterDates ? parseDate(date, *latestChapterDates)
                                                    : parseDate(date, makeDateFormatters(*mapping.latestChapterDateFormat));
    }
    // All three rules may exist and still find nothing, and then no latest chapter is reported.
    if (!latest.title && !latest.number && !latest.publishedAt) return std::nullopt;
    return latest;
}

std::optional<double> parseChapterNumber(std::string_view text) {
    std::string kept;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = text::nextCodePoint(text, i);
        // First pass: commas and points become '.', numeric code points keep their bytes, and
        // everything else is dropped; e.g. "Chapter 12,5" gives "12.5".
        if (c == ',' || c == '.') kept += '.';
        else if (text::isNumber(c)) kept.append(text.substr(start, i - start));
    }
    std::size_t points = 0, digits = 0;
    // Second pass: rejects numeric characters outside 0–9 that the first pass kept, more than one
    // point, or no digit at all; e.g. "1.2.3" and "." both fail.
    for (char c : kept) {
        if (c == '.') ++points;
        else if (c >= '0' && c <= '9') ++digits;
        else return std::nullopt;  // a numeric character other than 0–9
    }
    if (points > 1 || digits == 0) return std::nullopt;
    // from_chars does not take a leading "."; give it a zero in front.
    std::string decimal = kept.front() == '.' ? "0" + kept : kept;
    double value = 0;
    auto result = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    // The whole text must be consumed, and a value out of range makes from_chars report an error,
    // which gives nothing.
    if (result.ec != std::errc() || result.ptr != decimal.data() + decimal.size()) return std::nullopt;
    return value;
}

}  // namespace karvel
