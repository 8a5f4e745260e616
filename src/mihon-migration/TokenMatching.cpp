#include "mihon-migration/TokenMatching.h"

namespace karvel::mihon {

// Pairs each opener with the nearest unclosed one before it, using one stack pass over the tokens.
std::vector<std::size_t> matchPairs(std::span<const KotlinToken> tokens, std::string_view opener,
                                    std::string_view closer, bool symbolsOnly) {
    std::vector<std::size_t> matches(tokens.size(), noMatch);
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const auto& token = tokens[i];
        if (symbolsOnly && token.kind != KotlinTokenKind::symbol) continue;
        // Tested before the closer, so when both texts are equal every such token counts as an
        // opener.
        if (token.text == opener) {
            open.push_back(i);
        } else if (token.text == closer && !open.empty()) {
            matches[open.back()] = i;
            open.pop_back();
        }
    }
    return matches;
}

}  // namespace karvel::mihon
