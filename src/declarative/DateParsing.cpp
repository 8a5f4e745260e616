/*
 * Reads date texts according to a `DateParsingRule`. `makeDateFormatters` turns the rule's formats
 * into a plan once. `parseDate` trims the text, caps it at 128 bytes, and then tries the ISO 8601
 * reader, then Unix seconds, then each pattern formatter in rule order. The first date found is
 * returned.
 */
#include "declarative/DateParsing.h"

#include <charconv>

#include "platform/Text.h"

namespace karvel {

DateParsingPlan makeDateFormatters(const DateParsingRule& rule) {
    DateParsingPlan plan;
    // Patterns use en_US_POSIX when the rule names no locale, and every pattern shares that one
    // locale.
    std::string locale = rule.locale.value_or("en_US_POSIX");
    for (const auto& format : rule.formats) {
        // "iso8601" and "unix" only set flags, so listing them twice changes nothing, and their
        // position in the list does not change the order in which they are tried.
        if (format == "iso8601") plan.acceptsISO8601 = true;
        else if (format == "unix") plan.acceptsUnixTime = true;
        else plan.formatters.emplace_back(format, locale);
    }
    return plan;
}

namespace {

// The internet date-time form: the fraction (1 to 9 digits) is read only when
// `withFraction` is set, and is then required.
std::optional<Date> parseInternetDate(std::string_view text, bool withFraction) {
    // Position 19 is just after "YYYY-MM-DDTHH:MM:SS"; a zone marker there, or a text shorter than
    // 20 bytes, means there is no fraction.
    if (text.size() < 20 || text[19] == 'Z' || text[19] == '+' || text[19] == '-') {
        if (withFraction) return std::nullopt;
        return parseISO8601(text);
    }
    if (!withFraction || text[19] != '.') return std::nullopt;
    std::size_t end = 20;
    while (end < text.size() && text::isASCIIDigit(text[end])) ++end;
    std::size_t digits = end - 20;
    // A fraction of more than nine digits rejects the text rather than being cut short.
    if (digits < 1 || digits > 9) return std::nullopt;
    std::string whole(text.substr(0, 19));
    // The fraction is removed before `parseISO8601` sees the text and is added back as seconds
    // afterwards.
    whole += text.substr(end);
    auto date = parseISO8601(whole);
    if (!date) return std::nullopt;
    double fraction = 0, scale = 0.1;
    // Digits are summed by place value: ".125" gives 0.1 + 0.02 + 0.005 = 0.125 seconds.
    for (std::size_t i = 20; i < end; ++i, scale /= 10) fraction += (text[i] - '0') * scale;
    return Date{date->secondsSince1970 + fraction};
}

// [+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)? in full; nothing else (no hex, inf, nan).
bool isPlainNumber(std::string_view text) {
    std::size_t i = 0, n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t integerDigits = 0, fractionDigits = 0;
    while (i < n && text::isASCIIDigit(text[i])) ++i, ++integerDigits;
    if (i < n && text[i] == '.') {
        ++i;
        while (i < n && text::isASCIIDigit(text[i])) ++i, ++fractionDigits;
    }
    if (integerDigits == 0 && fractionDigits == 0) return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
        std::size_t exponentDigits = 0;
        while (i < n && text::isASCIIDigit(text[i])) ++i, ++exponentDigits;
        if (exponentDigits == 0) return false;
    }
    return i == n;
}

std::optional<Date> parseUnixSeconds(std::string_view text) {
    if (!isPlainNumber(text)) return std::nullopt;
    std::string_view digits = text;
    // A leading plus is dropped because `from_chars` does not accept one.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    double value = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    // Values outside the fixed bounds are rejected; the negated comparison would also reject NaN,
    // which `isPlainNumber` already excludes.
    if (!(value >= -62135596800.0 && value <= 253402300799.0)) return std::nullopt;
    return Date{value};
}

}  // namespace

std::optional<Date> parseDate(std::string_view text, const DateParsingPlan& plan) {
    std::string_view trimmed = text::trimView(text);
    // A text that is empty after trimming, or longer than 128 bytes, is never read as a date.
    if (trimmed.empty() || trimmed.size() > 128) return std::nullopt;
    if (plan.acceptsISO8601) {
        // The form with a fraction is tried first; a text without a fraction fails it and is then
        // read by the plain form.
        if (auto date = parseInternetDate(trimmed, true)) return date;
        if (auto date = parseInternetDate(trimmed, false)) return date;
    }
    if (plan.acceptsUnixTime)
        if (auto date = parseUnixSeconds(trimmed)) return date;
    for (const auto& formatter : plan.formatters)
        if (auto date = formatter.parse(trimmed)) return date;
    return std::nullopt;
}

}  // namespace karvel
