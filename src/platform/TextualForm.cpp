/*
 * Builds text of the form `caseName` or `caseName(a, label: b)`. A TextualForm starts from the
 * case name, and each value or labelled call appends one item that is already rendered. The static
 * helpers turn single strings, numbers, booleans, optionals, lists and qualified names into that
 * rendered text, so nested values are built from the inside out.
 */
#include "platform/TextualForm.h"

#include <charconv>
#include <cmath>

#include "platform/Text.h"

namespace karvel {

TextualForm::TextualForm(std::string_view caseName) : text_(caseName) {}

TextualForm& TextualForm::value(std::string_view rendered) {
    // The first value opens the parenthesis and each later one is joined with ", ", and hasValues_
    // records which of the two applies. TextualForm("a").value("1").value("2") holds "a(1, 2"
    // until str is called.
    text_ += hasValues_ ? ", " : "(";
    text_ += rendered;
    hasValues_ = true;
    return *this;
}

TextualForm& TextualForm::labelled(std::string_view label, std::string_view rendered) {
    text_ += hasValues_ ? ", " : "(";
    text_ += label;
    text_ += ": ";
    text_ += rendered;
    hasValues_ = true;
    return *this;
}

// The closing parenthesis is added only here, and only once a value has been appended, so a form
// with no values reads as its bare case name.
std::string TextualForm::str() const { return hasValues_ ? text_ + ")" : text_; }

std::string TextualForm::quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (const std::size_t length = text::controlCharacterLength(text, i)) {
            // A C1 control arrives as two UTF-8 bytes; its last byte is its value.
            i += length - 1;
            text::appendControlEscape(out, static_cast<unsigned char>(text[i]));
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string TextualForm::number(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    double magnitude = std::fabs(value);
    char buffer[64];
    // Zero is handled by its sign bit, so negative zero stays "-0.0".
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    // Up to and including 2^53, where doubles stop holding every whole number,
    // numbers are written in full.
    if (magnitude >= 1e-4 && magnitude <= 9007199254740992.0) {
        // to_chars without a precision writes the shortest text that reads back as the same
        // double. 120 comes out as "120" and gets ".0" added, while 2.5 stays "2.5".
        auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        std::string text(buffer, result.ptr);
        if (text.find('.') == std::string::npos) text += ".0";
        return text;
    }
    // Values outside the range, such as 0.00001 below 1e-4 or 1e16 above 2^53, take the exponent
    // form.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string text(buffer, result.ptr);
    // to_chars writes "1e+16"; keep that form, which reads back exactly.
    return text;
}

std::string TextualForm::integer(std::int64_t value) { return std::to_string(value); }

std::string TextualForm::boolean(bool value) { return value ? "true" : "false"; }

std::string TextualForm::optional(const std::optional<std::string>& rendered) {
    return rendered ? "Optional(" + *rendered + ")" : "nil";
}

std::string TextualForm::list(const std::vector<std::string>& rendered) {
    std::string out = "[";
    for (std::size_t i = 0; i < rendered.size(); ++i) {
        if (i) out += ", ";
        out += rendered[i];
    }
    return out + "]";
}

std::string TextualForm::qualified(std::string_view module, std::string_view type,
                                   std::string_view renderedCase) {
    std::string out;
    out.reserve(module.size() + type.size() + renderedCase.size() + 2);
    out += module;
    out += '.';
    out += type;
    out += '.';
    out += renderedCase;
    return out;
}

}  // namespace karvel
