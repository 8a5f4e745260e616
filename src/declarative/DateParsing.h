#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "declarative/DateParsingRule.h"
#include "platform/Date.h"

namespace karvel {

/// One date pattern read strictly, in one locale, in UTC; a text counts only
/// when the whole of it matches.
class DateFormatter {
public:
    DateFormatter(std::string pattern, std::string locale);
    const std::string& pattern() const noexcept { return pattern_; }
    const std::string& locale() const noexcept { return locale_; }
    std::optional<Date> parse(std::string_view text) const;

private:
    struct Impl;
    std::string pattern_;
    std::string locale_;
    std::shared_ptr<const Impl> impl_;  // null when the date library refused the pattern
};

/// A `DateParsingRule` prepared once, to be applied to many texts.
struct DateParsingPlan {
    std::vector<DateFormatter> formatters;
    bool acceptsISO8601 = false;
    bool acceptsUnixTime = false;
};

DateParsingPlan makeDateFormatters(const DateParsingRule& rule);

/// Reads a date: ISO 8601 first, then Unix seconds, then the patterns in order.
std::optional<Date> parseDate(std::string_view text, const DateParsingPlan& plan);

}  // namespace karvel
