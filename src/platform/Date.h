#pragma once

#include <compare>
#include <optional>
#include <string>
#include <string_view>

namespace karvel {

/// A point in time: seconds since 1970-01-01T00:00:00Z, with fraction.
struct Date {
    double secondsSince1970 = 0;
    auto operator<=>(const Date&) const = default;

    static constexpr double referenceOffset = 978307200;  // 2001-01-01T00:00:00Z
    double secondsSinceReference() const { return secondsSince1970 - referenceOffset; }
    static Date fromReference(double seconds) { return {seconds + referenceOffset}; }
};

/// Where "now" comes from; injectable so tests can fix the time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};
Clock& systemClock();

class FixedClock final : public Clock {
public:
    explicit FixedClock(Date date) : date_(date) {}
    Date now() const override { return date_; }
    void set(Date date) { date_ = date; }

private:
    Date date_;
};

/// ISO 8601 internet date-time in UTC, whole seconds truncated: 2024-05-06T07:08:09Z.
std::string formatISO8601(Date date);
/// The plain form of result lines, in UTC, whole seconds truncated:
/// 2024-05-06 07:08:09 +0000.
std::string formatPlainDate(Date date);
/// Reads "YYYY-MM-DDTHH:MM:SS" followed by "Z" or "±hh:mm"; no fraction.
std::optional<Date> parseISO8601(std::string_view text);

}  // namespace karvel
