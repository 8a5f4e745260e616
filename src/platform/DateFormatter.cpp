/*
 * Builds one strict, UTC ICU date parser per pattern and locale and keeps it in a shared Impl, so
 * copies of a formatter share it. A pattern ICU refuses leaves impl_ null, and parse then rejects
 * every text.
 */
#include "platform/DateFormatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

namespace karvel {

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::string pattern, std::string locale)
    : pattern_(std::move(pattern)), locale_(std::move(locale)) {
    UErrorCode status = U_ZERO_ERROR;
    auto unicodePattern = icu::UnicodeString::fromUTF8(pattern_);
    auto format = std::make_unique<icu::SimpleDateFormat>(unicodePattern, icu::Locale(locale_.c_str()), status);
    if (U_FAILURE(status)) return;
    format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    format->setLenient(false);
    auto impl = std::make_shared<Impl>();
    impl->format = std::move(format);
    impl_ = std::move(impl);
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    if (!impl_) return std::nullopt;
    auto unicodeText = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::ParsePosition position(0);
    UDate millis = impl_->format->parse(unicodeText, position);
    // ICU stops at the first character it cannot match, so a valid date followed by any extra text
    // fails the length check and is refused.
    if (position.getErrorIndex() >= 0 || position.getIndex() != unicodeText.length()) return std::nullopt;
    // UDate counts milliseconds since 1970, so 1500 ms becomes 1.5 seconds.
    return Date{millis / 1000.0};
}

}  // namespace karvel
