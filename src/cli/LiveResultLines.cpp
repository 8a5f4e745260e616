/*
 * Turns what a live source returned into printable text. Each item renderer maps a span through
 * `renderEach` to one string per element, in order. `titleList` and `bracketedList` then join such
 * strings into one line. Absent values become `absentValueText`. Numbers go through
 * `TextualForm::number`, and dates through `formatISO8601` or `formatPlainDate`. No function keeps
 * state between calls.
 */
#include "cli/LiveResultLines.h"

#include <algorithm>

#include "platform/TextualForm.h"

namespace karvel::cli {

namespace {

// Calls `render` once per item, in order. The reserve sizes the vector up front, and an empty span
// gives an empty vector.
template <class T, class Render>
std::vector<std::string> renderEach(std::span<const T> items, Render render) {
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (const T& item : items) lines.push_back(render(item));
    return lines;
}

// Appends to `out` without clearing it, and puts the separator only between texts: with ", ",
// ["a", "b"] appends "a, b", and a single text appends no separator.
void appendJoined(std::string& out, std::span<const std::string> texts, std::string_view separator) {
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += separator;
        out += texts[i];
    }
}

// Escapes for one element of a bracketed list; controls other than the named ones
// as \u{hh}, so no byte of a title can break the line it is printed on.
void appendBracketedElement(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // The switch tests the char, but the range test below uses this unsigned value; a byte
        // such as 0xC3 from a UTF-8 title would be negative as a signed char and would wrongly
        // pass `< 0x20`.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\'': out += "\\'"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\0': out += "\\0"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u{";
                out += hex[byte >> 4];
                out += hex[byte & 0x0F];
                out += '}';
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

}  // namespace

std::string_view flagText(bool flag) noexcept { return flag ? "true" : "false"; }

std::string chapterNumberText(double number) { return TextualForm::number(number); }

std::vector<std::string> searchResultLines(std::span<const SourceManga> items) {
    return renderEach(items, [](const SourceManga& manga) {
        std::string line = manga.title;
        line += " [";
        line += manga.id;
        line += "] cover=";
        // A manga without a cover gives, for example, "Title [abc] cover=-".
        line += manga.coverURL ? std::string_view(manga.coverURL->text()) : absentValueText;
        return line;
    });
}

std::vector<std::string> chapterLines(std::span<const SourceChapter> chapters) {
    return renderEach(chapters, [](const SourceChapter& chapter) {
        // Each absent part becomes "-" on its own: a chapter with no title but number 7.5 gives "-
        // #7.5 [c1]".
        std::string line = chapter.title.value_or(std::string(absentValueText));
        line += " #";
        line += optionalNumberDescription(chapter.chapterNumber).value_or(std::string(absentValueText));
        line += " [";
        line += chapter.id;
        line += ']';
        return line;
    });
}

std::vector<std::string> pageImageURLStrings(std::span<const SourcePage> pages) {
    return renderEach(pages, [](const SourcePage& page) { return page.imageURL.text(); });
}

std::vector<std::string> mangaTitles(std::span<const SourceManga> items) {
    return renderEach(items, [](const SourceManga& manga) { return manga.title; });
}

std::vector<std::string> isoDateStrings(std::span<const Date> dates) {
    return renderEach(dates, [](Date date) { return formatISO8601(date); });
}

std::optional<std::string> optionalNumberDescription(std::optional<double> number) {
    if (!number) return std::nullopt;
    return chapterNumberText(*number);
}

std::optional<std::string> optionalDateDescription(std::optional<Date> date) {
    if (!date) return std::nullopt;
    return formatPlainDate(*date);
}

std::string titleList(const SearchPage& page, std::size_t count, std::string_view separator) {
    std::string out;
    // `leading` caps `count` at the page size, so a count larger than the page yields every title
    // and a count of 0 yields an empty string.
    appendJoined(out, mangaTitles(leading(page.items, count)), separator);
    return out;
}

std::string bracketedList(std::span<const std::string> texts) {
    std::string out = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) out += ", ";
        appendBracketedElement(out, texts[i]);
    }
    out += ']';
    return out;
}

std::string updatesItemLine(const SourceManga& manga) {
    const auto& latest = manga.latestChapter;
    std::string line = "  ";
    line += manga.title;
    line += liveSeparator;
    // With no latest chapter, title and number are each "-" and the date is empty, giving "  Title
    // — - #- " with its trailing space.
    line += latest && latest->title ? std::string_view(*latest->title) : absentValueText;
    line += " #";
    line += (latest ? optionalNumberDescription(latest->number) : std::nullopt).value_or(std::string(absentValueText));
    line += ' ';
    // The date falls back to an empty string, not "-", so an undated chapter's line ends in the
    // space appended just above.
    line += (latest ? optionalDateDescription(latest->publishedAt) : std::nullopt).value_or("");
    return line;
}

}  // namespace karvel::cli
