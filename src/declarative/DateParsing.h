#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "declarative/DateParsingRule.h"
#include "platform/Date.h"
#include "platform/DateFormatter.h"

namespace karvel {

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
