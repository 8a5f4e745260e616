/*
 * Defines the namespace-level text comparisons that records use for equality: byte equality first,
 * then canonical equivalence. Maps are compared pairwise in key order before falling back to
 * comparing their composed, sorted forms, step for step as the recordcoding helpers do.
 */
#include "contract/RecordEquality.h"

#include <algorithm>
#include <utility>

#include "platform/Text.h"

namespace karvel {

using TextMap = std::map<std::string, std::string>;

bool sameText(std::string_view a, std::string_view b) {
    if (a == b) return true;
    // ASCII text is already in composed form, so differing bytes mean differing texts.
    if (text::isASCII(a) && text::isASCII(b)) return false;
    return text::canonicallyEqual(a, b);
}

bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    if (a.has_value() != b.has_value()) return false;
    // Both absent counts as equal.
    return !a || sameText(*a, *b);
}

bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameText(a[i], b[i])) return false;
    }
    return true;
}

bool sameTextMap(const TextMap& a, const TextMap& b) {
    if (a.size() != b.size()) return false;
    bool sameKeys = true;
    // The sizes match, so stepping right alongside left stays inside b.
    for (auto left = a.begin(), right = b.begin(); left != a.end(); ++left, ++right) {
        if (left->first != right->first) {
            sameKeys = false;
            break;
        }
        if (!sameText(left->second, right->second)) return false;
    }
    // Every key matched byte for byte and every value canonically, so the keys need no
    // normalization.
    if (sameKeys) return true;
    // Keys written in different normal forms sort apart; compare the composed forms.
    auto composed = [](const TextMap& map) {
        std::vector<std::pair<std::string, std::string>> pairs;
        pairs.reserve(map.size());
        for (const auto& [key, value] : map) pairs.emplace_back(text::nfc(key), text::nfc(value));
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    };
    return composed(a) == composed(b);
}

}  // namespace karvel
