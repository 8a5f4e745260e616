/*
 * Parses Set-Cookie field values into HTTPCookie records, and reads the cookie-date format used by
 * Expires. parse splits the name=value pair from its attributes and reads each attribute in order,
 * a later one replacing an earlier one. It then settles the domain against the response's host,
 * and settles the path and the expiry. parseCookieDate cuts the text into tokens at delimiters and
 * fills time, day, month and year from the first token that fits each. It then checks the ranges
 * and turns the civil date into seconds since 1970 through daysFromCivil.
 */
#include "networking/HTTPCookie.h"

#include <array>
#include <cstdint>
#include <limits>

#include "platform/Text.h"

namespace karvel {

namespace {

// Strips only spaces and horizontal tabs from both ends; other whitespace is kept.
std::string_view trimWhitespace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

using text::isASCIIDigit;

// True for any byte below 0x20 other than tab, and for DEL; bytes of 0x80 and above pass.
bool holdsControlCharacter(std::string_view text) {
    for (unsigned char c : text)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return true;
    return false;
}

// Tab and every printable ASCII character except digits, letters and ':', so "07:28:00" stays one
// token while ", " and "-" split tokens apart.
bool isDateDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

/// 1 to `maximum` leading digits, then anything but a digit.
std::optional<int> leadingNumber(std::string_view token, std::size_t minimum, std::size_t maximum,
                                 std::size_t* used = nullptr) {
    std::size_t count = 0;
    int value = 0;
    while (count < token.size() && isASCIIDigit(token[count])) {
        // Fails as soon as a digit beyond `maximum` appears: "2015" with maximum 2 gives nothing
        // rather than 20, which keeps a year from being read as a day or an hour. Non-digits after
        // the number are left alone, so "15th" gives 15.
        if (count == maximum) return std::nullopt;
        value = value * 10 + (token[count] - '0');
        ++count;
    }
    // Fewer than `minimum` digits fails, and so does a token that starts with a non-digit; `used`
    // reports how many digits were read.
    if (count < minimum) return std::nullopt;
    if (used) *used = count;
    return value;
}

struct Time {
    int hour, minute, second;
};

// Reads h:m:s with one or two digits in each part, e.g. "07:28:00" gives 7, 28, 0; text after the
// seconds is ignored, and the caller checks the ranges.
std::optional<Time> readTime(std::string_view token) {
    std::size_t used = 0;
    std::array<int, 3> parts{};
    for (int i = 0; i < 3; ++i) {
        auto part = leadingNumber(token, 1, 2, &used);
        if (!part) return std::nullopt;
        parts[i] = *part;
        token.remove_prefix(used);
        if (i < 2) {
            if (token.empty() || token.front() != ':') return std::nullopt;
            token.remove_prefix(1);
        }
    }
    return Time{parts[0], parts[1], parts[2]};
}

std::optional<int> readMonth(std::string_view token) {
    static constexpr std::array<std::string_view, 12> months = {"jan", "feb", "mar", "apr", "may", "jun",
                                                                "jul", "aug", "sep", "oct", "nov", "dec"};
    // Only the first three letters count, in any case: "October" and "OCT" both give 10.
    if (token.size() < 3) return std::nullopt;
    const std::string prefix = text::asciiLowercase(token.substr(0, 3));
    for (std::size_t i = 0; i < months.size(); ++i)
        if (prefix == months[i]) return static_cast<int>(i) + 1;
    return std::nullopt;
}

/// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t year, int month, int day) {
    // Counts years from March so that the leap day ends the year; an era is a 400-year cycle of
    // 146097 days. For 1970-01-01, year becomes 1969, era 4, yearOfEra 369, dayOfYear 306 and
    // dayOfEra 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yearOfEra = year - era * 400;
    const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian leap rule: 2000 is a leap year and 1900 is not, so the caller refuses 29 February
    // 1900.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

/// The default path of a response URL (RFC 6265 section 5.1.4).
std::string defaultPath(const URL& url) {
    const std::string& path = url.path();
    // "/a/b/c" gives "/a/b"; "/a", an empty path and one not starting with '/' all give "/".
    if (path.empty() || path.front() != '/') return "/";
    auto last = path.rfind('/');
    if (last == 0) return "/";
    return path.substr(0, last);
}

bool domainMatches(std::string_view host, std::string_view domain) {
    if (host == domain) return true;
    return host.size() > domain.size() && host.ends_with(domain) && host[host.size() - domain.size() - 1] == '.';
}

using text::equalsIgnoringASCIICase;

}  // namespace

std::optional<Date> HTTPCookie::parseCookieDate(std::string_view text) {
    std::optional<Time> time;
    std::optional<int> day, month, year;
    std::size_t position = 0;
    // Each pass skips delimiters, takes the next token and offers it in turn as time, day, month
    // and year; each slot goes to the first token that fits it. For "Wed, 21 Oct 2015 07:28:00
    // GMT", "Wed" and "GMT" fit nothing. "21" becomes the day and "Oct" the month. "2015" becomes
    // the year, since it has too many digits for a day. "07:28:00" becomes the time.
    while (position < text.size()) {
        while (position < text.size() && isDateDelimiter(static_cast<unsigned char>(text[position]))) ++position;
        std::size_t start = position;
        while (position < text.size() && !isDateDelimiter(static_cast<unsigned char>(text[position]))) ++position;
        // Reached only when the text ends in delimiters; the loop condition then ends the scan.
        if (start == position) continue;
        std::string_view token = text.substr(start, position - start);
        if (!time && (time = readTime(token))) continue;
        if (!day && (day = leadingNumber(token, 1, 2))) continue;
        if (!month && (month = readMonth(token))) continue;
        if (!year) year = leadingNumber(token, 2, 4);
    }
    if (!time || !day || !month || !year) return std::nullopt;
    int fullYear = *year;
    // Two-digit years from 70 to 99 mean 1970 to 1999, and those from 0 to 69 mean 2000 to 2069;
    // three- and four-digit years stay as written.
    if (fullYear >= 70 && fullYear <= 99) fullYear += 1900;
    else if (fullYear >= 0 && fullYear <= 69) fullYear += 2000;
    // A year before 1601 or any field out of range fails the whole date rather than being clamped.
    if (*day < 1 || *day > 31 || fullYear < 1601 || time->hour > 23 || time->minute > 59 || time->second > 59)
        return std::nullopt;
    if (*day > daysInMonth(fullYear, *month)) return std::nullopt;
    // Whole seconds as a double; no zone offset is applied, so the date is taken as UTC.
    double seconds = static_cast<double>(daysFromCivil(fullYear, *month, *day)) * 86400.0 + time->hour * 3600.0 +
                     time->minute * 60.0 + time->second;
    return Date{seconds};
}

std::optional<HTTPCookie> HTTPCookie::parse(std::string_view setCookie, const URL& responseURL, Date now) {
    // Only the text before the first ';' is the pair, and it splits at its first '=', so a value
    // may itself hold '=': "a=b=c" gives name a and value b=c.
    auto semicolon = setCookie.find(';');
    std::string_view pair = setCookie.substr(0, semicolon);
    std::string_view attributes = semicolon == std::string_view::npos ? std::string_view() : setCookie.substr(semicolon + 1);
    auto equals = pair.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    HTTPCookie cookie;
    cookie.name = std::string(trimWhitespace(pair.substr(0, equals)));
    cookie.value = std::string(trimWhitespace(pair.substr(equals + 1)));
    // An empty name fails; an empty value is allowed.
    if (cookie.name.empty()) return std::nullopt;
    // A control character (horizontal tab aside) has no place in a cookie (RFC 6265
    // cookie-octet), and one stored would make every later Cookie field of the
    // session unsendable.
    if (holdsControlCharacter(cookie.name) || holdsControlCharacter(cookie.value)) return std::nullopt;

    std::optional<Date> expires;
    std::optional<Date> maxAge;
    std::optional<std::string> domain;
    std::optional<std::string> path;
    // Attributes are read left to right, and their names match in any case; unknown ones such as
    // HttpOnly are skipped.
    while (!attributes.empty()) {
        auto next = attributes.find(';');
        std::string_view attribute = attributes.substr(0, next);
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        auto split = attribute.find('=');
        std::string_view name = trimWhitespace(attribute.substr(0, split));
        std::string_view value = split == std::string_view::npos ? std::string_view() : trimWhitespace(attribute.substr(split + 1));
        // A later attribute of the same name replaces an earlier one.
        if (equalsIgnoringASCIICase(name, "Expires")) {
            // An unreadable date leaves any earlier Expires in place.
            if (auto date = parseCookieDate(value)) expires = date;
        } else if (equalsIgnoringASCIICase(name, "Max-Age")) {
            // Max-Age must be an optional '-' followed by digits only; anything else, or a bare
            // "-", is ignored and leaves any earlier Max-Age.
            if (value.empty() || !(isASCIIDigit(value.front()) || value.front() == '-')) continue;
            bool digits = true;
            for (std::size_t i = 1; i < value.size(); ++i) digits = digits && isASCIIDigit(value[i]);
            if (!digits || value == "-") continue;
            bool negative = value.front() == '-';
            // Accumulated as a double, so a very long digit string cannot overflow an integer.
            // Zero or a negative value gives the lowest double, which is past for any now; "3600"
            // at now 1000 gives 4600.
            double delta = 0;
            for (char c : value.substr(negative ? 1 : 0)) delta = delta * 10 + (c - '0');
            if (negative) delta = -delta;
            maxAge = delta <= 0 ? Date{std::numeric_limits<double>::lowest()} : Date{now.secondsSince1970 + delta};
        } else if (equalsIgnoringASCIICase(name, "Domain")) {
            if (!value.empty()) domain = std::string(value);
        } else if (equalsIgnoringASCIICase(name, "Path")) {
            // A Path that does not start with '/' falls back to the response URL's default path
            // rather than being dropped.
            path = !value.empty() && value.front() == '/' ? std::string(value) : defaultPath(responseURL);
        } else if (equalsIgnoringASCIICase(name, "Secure")) {
            cookie.secure = true;
        }
    }

    // Empty when the response URL has no host, and then no non-empty domain matches it.
    std::string host = responseURL.host() ? comparableHost(*responseURL.host()) : std::string();
    if (domain) {
        // Stored lower-cased without the leading dot, so that every spelling of one
        // domain names the same cookie: a sign-out written ".Example.com" still
        // replaces the cookie set for "example.com".
        std::string_view bare = *domain;
        if (bare.front() == '.') bare.remove_prefix(1);
        std::string lowered = text::lowercase(bare);
        // Refuses a Domain the host is neither equal to nor under: a response from "a.example.com"
        // may name "example.com" but not "other.com" or "b.example.com".
        if (!domainMatches(host, lowered)) return std::nullopt;
        // A single label ("test", "com") is a whole top-level domain: the cookie
        // would go to every host under it. Only the host itself may be named so.
        if (lowered.find('.') == std::string::npos && lowered != host) return std::nullopt;
        cookie.domain = std::move(lowered);
    } else {
        // Without a Domain attribute, the cookie is tied to the response's own host.
        cookie.domain = host;
    }
    cookie.path = path ? *path : defaultPath(responseURL);
    // Max-Age wins over Expires, whatever their order.
    cookie.expiresAt = maxAge ? maxAge : expires;
    return cookie;
}

}  // namespace karvel
