#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karvel {

/// What a Kotlin token is; the lexer knows no keywords, so "class" is an identifier.
enum class KotlinTokenKind : std::uint8_t { identifier, stringLiteral, number, symbol, newline };

/// One token of a Kotlin source or Gradle script.
struct KotlinToken {
    KotlinTokenKind kind = KotlinTokenKind::symbol;
    /// The identifier or backtick name, the number as written, the symbol, "\n" for a
    /// newline, or a string literal's value (escapes resolved, no quotes).
    std::string text;
    /// 1-based line of the token's first byte.
    std::int64_t line = 1;

    /// A string literal's value (the same as `text`); absent on every other kind. It is
    /// derived rather than stored so a literal's value is held once.
    std::optional<std::string_view> stringValue() const noexcept {
        if (kind != KotlinTokenKind::stringLiteral) return std::nullopt;
        return std::string_view(text);
    }
    bool hasStringValue() const noexcept { return kind == KotlinTokenKind::stringLiteral; }

    bool operator==(const KotlinToken&) const = default;
};

}  // namespace karvel
