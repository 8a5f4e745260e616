/*
 * Converts between a Date counted in seconds since the Unix epoch and UTC calendar text.
 * Formatting floors the seconds and splits them into whole days and a time of day, then maps the
 * days to a proleptic Gregorian year, month and day. Parsing checks ISO 8601 fields at fixed
 * positions, maps the date back to days and applies the zone offset. systemClock supplies the
 * current time as fractional seconds.
 */
#include "platform/Date.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace karvel {

namespace {

class SystemClock final : public Clock {
public:
    Date now() const override {
        auto since = std::chrono::system_clock::now().time_since_epoch();
        return {std::chrono::duration<double>(since).count()};
    }
};

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so the leap day falls last and January and February belong to
    // the year before. Tracing the epoch day: y becomes 1969, era 4, yoe 369, doy 306 and doe
    // 135080, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    // Floor division by the 400-year cycle keeps era right for days before the epoch.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    // Months come out March-based and are shifted back to 1-12, which moves January and February
    // into the next year.
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

bool isLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

unsigned daysInMonth(std::int64_t y, unsigned m) {
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

bool digits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    if (at + count > text.size()) return false;
    out = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

}  // namespace

Clock& systemClock() {
    static SystemClock clock;
    return clock;
}

namespace {

/// The UTC calendar fields of a date, its fraction of a second dropped.
struct CivilTime {
    long long year;
    unsigned month, day;
    long long hour, minute, second;
};

CivilTime civilTime(Date date) {
    // std::floor rounds toward minus infinity, so -0.5 seconds counts as -1.
    auto seconds = static_cast<std::int64_t>(std::floor(date.secondsSince1970));
    // Floor division again: -1 second gives day -1 with a rest of 86399, which is 23:59:59 on the
    // day before the epoch.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    std::int64_t rest = seconds - days * 86400;
    std::int64_t y;
    unsigned m, d;
    civilFromDays(days, y, m, d);
    return {static_cast<long long>(y), m, d, static_cast<long long>(rest / 3600),
            static_cast<long long>(rest / 60 % 60), static_cast<long long>(rest % 60)};
}

}  // namespace

std::string formatISO8601(Date date) {
    const CivilTime t = civilTime(date);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buffer;
}

std::string formatPlainDate(Date date) {
    const CivilTime t = civilTime(date);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld +0000", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return buffer;
}

std::optional<Date> parseISO8601(std::string_view text) {
    int year, month, day, hour, minute, second;
    // Only 20 characters ending in Z, or 25 ending in an offset, can pass, so fractional seconds
    // are refused.
    if (text.size() < 20) return std::nullopt;
    if (!digits(text, 0, 4, year) || text[4] != '-' || !digits(text, 5, 2, month) || text[7] != '-' ||
        !digits(text, 8, 2, day) || text[10] != 'T' || !digits(text, 11, 2, hour) || text[13] != ':' ||
        !digits(text, 14, 2, minute) || text[16] != ':' || !digits(text, 17, 2, second))
        return std::nullopt;
    // Second 60, and February 29 outside leap years, are refused.
    if (month < 1 || month > 12 || day < 1 || static_cast<unsigned>(day) > daysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offsetMinutes = 0;
    std::string_view zone = text.substr(19);
    if (zone == "Z") {
        offsetMinutes = 0;
    } else if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') && zone[3] == ':') {
        int oh, om;
        if (!digits(zone, 1, 2, oh) || !digits(zone, 4, 2, om) || oh > 23 || om > 59) return std::nullopt;
        // A "+02:00" zone gives 120 minutes, and the time is moved 7200 seconds earlier to reach
        // UTC.
        offsetMinutes = (oh * 60 + om) * (zone[0] == '-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second - offsetMinutes * 60;
    return Date{static_cast<double>(seconds)};
}

}  // namespace karvel
