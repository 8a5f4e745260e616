/*
 * Orders and deduplicates texts by canonical key: ASCII text is its own key and other text is
 * normalised to NFC. Both sort functions compute every key once, stable-sort a vector of indices
 * by key bytes, then move the texts into that order. sortUniqueCanonical also keeps only the first
 * text of each key.
 */
#include "mihon-migration/TextOrdering.h"

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>

#include "platform/Text.h"

namespace karvel::mihon {

namespace {

using text::isASCII;

// Sorts by key once computed per element, so ICU runs once per text rather than
// once per comparison. UTF-8 byte order is code point order.
std::vector<std::size_t> canonicalOrder(const std::vector<std::string>& texts,
                                        std::vector<std::string>& keys) {
    keys.clear();
    keys.reserve(texts.size());
    for (const auto& text : texts) keys.push_back(canonicalKey(text));
    std::vector<std::size_t> order(texts.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // A stable sort leaves equal keys in input order, which decides which duplicate is kept.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

}  // namespace

std::string canonicalKey(std::string_view text) {
    // ASCII text is already in NFC, so normalisation is skipped for it.
    if (isASCII(text)) return std::string(text);
    return text::nfc(text);
}

void sortUniqueCanonical(std::vector<std::string>& texts) {
    // Fewer than two texts have nothing to reorder or drop.
    if (texts.size() < 2) return;
    std::vector<std::string> keys;
    auto order = canonicalOrder(texts, keys);
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    const std::string* previous = nullptr;
    for (std::size_t index : order) {
        // Equal keys are adjacent after sorting, so comparing with the previous kept key is
        // enough; precomposed "é" and "e" plus a combining accent share a key, and only the
        // earlier survives.
        if (previous != nullptr && *previous == keys[index]) continue;
        previous = &keys[index];
        sorted.push_back(std::move(texts[index]));
    }
    texts = std::move(sorted);
}

void sortCanonical(std::vector<std::string>& texts) {
    if (texts.size() < 2) return;
    std::vector<std::string> keys;
    auto order = canonicalOrder(texts, keys);
    std::vector<std::string> sorted;
    sorted.reserve(texts.size());
    for (std::size_t index : order) sorted.push_back(std::move(texts[index]));
    texts = std::move(sorted);
}

}  // namespace karvel::mihon
