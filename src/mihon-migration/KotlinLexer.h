#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "mihon-migration/KotlinLexerError.h"
#include "mihon-migration/KotlinToken.h"

namespace karvel {

/// Turns Kotlin text into a flat token list in one forward pass over its bytes.
/// It does not parse Kotlin; readers recognise keywords by token text.
struct KotlinLexer {
    /// The limits every caller passes.
    static constexpr std::int64_t standardMaximumBytes = 2'097'152;
    static constexpr std::int64_t standardMaximumTokens = 250'000;

    /// All tokens in source order, or `KotlinLexerError` (never a partial list).
    static std::vector<KotlinToken> tokenize(std::string_view text, std::int64_t maximumBytes,
                                             std::int64_t maximumTokens);
    /// The same tokens appended to `tokens`, whose buffer a caller lexing many files
    /// keeps for the next one. On `KotlinLexerError` `tokens` is left as it was; the
    /// token limit counts this text's tokens only.
    static void tokenizeAppending(std::string_view text, std::int64_t maximumBytes, std::int64_t maximumTokens,
                                  std::vector<KotlinToken>& tokens);
};

}  // namespace karvel
