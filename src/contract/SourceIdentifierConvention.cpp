/*
 * Builds and checks "<language>.<site>" identifiers. `identifier` joins `languageSegment` and
 * `siteSegment` with one dot. `isConventional` accepts a text only when it splits at its first dot
 * into a language part and a dot-free site part of those same shapes. The anonymous helpers hold
 * the single test for a 2- or 3-letter a–z code, so building and checking agree on which language
 * parts pass.
 */
#include "contract/SourceIdentifierConvention.h"

#include "platform/Text.h"

namespace karvel {

namespace {

// True for an empty view as well, so callers pair it with a size check.
bool isLowerASCIILetters(std::string_view text) noexcept {
    for (char c : text) {
        if (c < 'a' || c > 'z') return false;
    }
    return true;
}

bool isLanguageCode(std::string_view text) noexcept {
    return (text.size() == 2 || text.size() == 3) && isLowerASCIILetters(text);
}

}  // namespace

std::string SourceIdentifierConvention::identifier(const std::optional<std::string>& language,
                                                   std::string_view name) {
    std::string result = languageSegment(language);
    result += '.';
    result += siteSegment(name);
    return result;
}

std::string SourceIdentifierConvention::languageSegment(const std::optional<std::string>& language) {
    if (!language) return std::string(multiLanguageSegment);
    const std::string_view tag = *language;
    // Leading hyphens are skipped, so "-PT-br" yields "pt". A tag that is empty or made only of
    // hyphens has no piece and gives "multi".
    const auto start = tag.find_first_not_of('-');
    if (start == std::string_view::npos) return std::string(multiLanguageSegment);
    const auto end = tag.find('-', start);
    // With no later hyphen, npos as the length takes the rest of the tag; otherwise end - start is
    // the piece's length. For "zh-Hant-TW": start 0, end 2, piece "zh". For "english": one piece
    // of 7 letters, which fails the check and falls to "multi".
    const auto first = text::lowercase(tag.substr(start, end == std::string_view::npos ? end : end - start));
    // Byte size equals character count here, since only ASCII letters pass.
    if (isLanguageCode(first)) return first;
    return std::string(multiLanguageSegment);
}

std::string SourceIdentifierConvention::siteSegment(std::string_view name) {
    // After folding and lower-casing, every byte other than a–z and 0–9 is dropped, so spaces and
    // punctuation vanish: "My Site 2!" becomes "mysite2".
    const auto folded = text::lowercase(text::foldDiacritics(name));
    std::string segment;
    for (char c : folded) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            segment += c;
            // Stops once 100 bytes are kept. Only ASCII bytes are kept, so that is 100 characters.
            if (segment.size() == maximumSiteSegmentLength) break;
        }
    }
    if (segment.empty()) return std::string(fallbackSiteSegment);
    return segment;
}

bool SourceIdentifierConvention::isConventional(std::string_view identifier) noexcept {
    // Splits at the first dot. Any second dot lands in the site part and is rejected below, so
    // exactly one dot passes.
    const auto dot = identifier.find('.');
    if (dot == std::string_view::npos) return false;
    const auto language = identifier.substr(0, dot);
    const auto site = identifier.substr(dot + 1);
    if (language.empty() || site.empty() || site.find('.') != std::string_view::npos) return false;
    if (language != multiLanguageSegment && !isLanguageCode(language)) return false;
    for (char c : site) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace karvel
