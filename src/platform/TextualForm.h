#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvel {

/// Builds the textual form that errors without a message text of their own are
/// described by: `caseName`, or `caseName(value, label: value)`.
///
///     TextualForm("inputTooLarge").labelled("actual", TextualForm::integer(a))
///                                 .labelled("maximum", TextualForm::integer(m)).str()
///       → inputTooLarge(actual: 2097153, maximum: 2097152)
class TextualForm {
public:
    explicit TextualForm(std::string_view caseName);

    /// Appends an unlabelled value that is already rendered.
    TextualForm& value(std::string_view rendered);
    /// Appends `label: rendered`.
    TextualForm& labelled(std::string_view label, std::string_view rendered);
    std::string str() const;

    /// `"text"` with \" \\ \n \t \r escaped and other control characters as \u{1b}.
    static std::string quoted(std::string_view text);
    /// 120 → `120.0`, 2.5 → `2.5`; exponent form (`1e+16`) outside 1e-4 … 2^53.
    static std::string number(double value);
    static std::string integer(std::int64_t value);
    static std::string boolean(bool value);
    /// `Optional(rendered)` or `nil`.
    static std::string optional(const std::optional<std::string>& rendered);
    /// `[a, b]` from rendered elements.
    static std::string list(const std::vector<std::string>& rendered);
    /// A nested enumeration value: `SourceAPI.PolicyViolation.tooManyRequests`.
    static std::string qualified(std::string_view module, std::string_view type,
                                 std::string_view renderedCase);

private:
    std::string text_;
    bool hasValues_ = false;
};

}  // namespace karvel
