#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace karvel
