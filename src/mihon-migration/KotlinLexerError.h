#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a Kotlin text could not be tokenized; rendered in its textual form,
/// such as `unterminatedString(line: 3)`.
class KotlinLexerError : public Error {
public:
    enum class Kind { inputTooLarge, tooManyTokens, unterminatedString, unterminatedComment };

    static KotlinLexerError inputTooLarge(std::int64_t actual, std::int64_t maximum) {
        return KotlinLexerError(Kind::inputTooLarge, actual, maximum);
    }
    static KotlinLexerError tooManyTokens(std::int64_t maximum) {
        return KotlinLexerError(Kind::tooManyTokens, 0, maximum);
    }
    /// `line` is where the literal, character literal or backtick name began.
    static KotlinLexerError unterminatedString(std::int64_t line) {
        return KotlinLexerError(Kind::unterminatedString, line, 0);
    }
    /// `line` is where the outermost block comment began.
    static KotlinLexerError unterminatedComment(std::int64_t line) {
        return KotlinLexerError(Kind::unterminatedComment, line, 0);
    }

    Kind kind() const noexcept { return kind_; }
    /// The actual byte count of `inputTooLarge`, or the line of the unterminated cases.
    std::int64_t first() const noexcept { return first_; }
    /// The limit of `inputTooLarge` and `tooManyTokens`.
    std::int64_t maximum() const noexcept { return maximum_; }

    std::string description() const override;
    bool operator==(const KotlinLexerError& other) const noexcept {
        return kind_ == other.kind_ && first_ == other.first_ && maximum_ == other.maximum_;
    }

private:
    KotlinLexerError(Kind kind, std::int64_t first, std::int64_t maximum)
        : kind_(kind), first_(first), maximum_(maximum) {}

    Kind kind_;
    std::int64_t first_;
    std::int64_t maximum_;
};

}  // namespace karvel
