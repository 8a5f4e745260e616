#include "parsing/EmbeddedJSON.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/edits.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include "platform/Text.h"

// The platform's text helpers offer no grapheme walk or White_Space test, so
// this operation reads ICU directly.

namespace karvel {

namespace {

bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

/// Grapheme clusters of a UTF-8 text. ASCII followed by ASCII is always a
/// boundary (CR LF aside, which the walk treats alike either way), so ICU is
/// asked only where a non-ASCII byte is near.
class GraphemeWalk {
public:
    explicit GraphemeWalk(std::string_view text) : text_(text) {}
    ~GraphemeWalk() {
        if (utext_) utext_close(utext_);
    }
    GraphemeWalk(const GraphemeWalk&) = delete;
    GraphemeWalk& operator=(const GraphemeWalk&) = delete;

    /// The end of the cluster that starts at `position`.
    std::size_t next(std::size_t position) {
        const auto byte = static_cast<unsigned char>(text_[position]);
        if (byte < 0x80 && (position + 1 == text_.size() || static_cast<unsigned char>(text_[position + 1]) < 0x80))
            return position + 1;
        if (!ready()) return position + 1;
        const auto end = iterator_->following(static_cast<int32_t>(position));
        return end == icu::BreakIterator::DONE ? text_.size() : static_cast<std::size_t>(end);
    }

    /// `position` itself when it is a boundary, else the boundary before it.
    std::size_t boundaryAtOrBefore(std::size_t position) {
        if (position == 0 || position >= text_.size() || !ready()) return position;
        if (iterator_->isBoundary(static_cast<int32_t>(position))) return position;
        const auto before = iterator_->preceding(static_cast<int32_t>(position));
        return before == icu::BreakIterator::DONE ? 0 : static_cast<std::size_t>(before);
    }

private:
    bool ready() {
        if (iterator_) return true;
        if (failed_) return false;
        UErrorCode status = U_ZERO_ERROR;
        utext_ = utext_openUTF8(nullptr, text_.data(), static_cast<int64_t>(text_.size()), &status);
        iterator_.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_SUCCESS(status) && iterator_) iterator_->setText(utext_, status);
        if (U_FAILURE(status) || !iterator_) {
            iterator_.reset();
            failed_ = true;
            return false;
        }
        return true;
    }

    std::string_view text_;
    UText* utext_ = nullptr;
    std::unique_ptr<icu::BreakIterator> iterator_;
    bool failed_ = false;
};

/// The byte offset in `text` just after the first occurrence of `marker`, where
/// canonically equivalent sequences match.
std::optional<std::size_t> markerEnd(std::string_view text, std::string_view marker) {
    const std::string nfcMarker = text::nfc(marker);
    if (nfcMarker.empty()) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    const bool normalized = isASCII(text) || (U_SUCCESS(status) && nfc->isNormalizedUTF8(text, status) &&
                                              U_SUCCESS(status));
    if (normalized) {
        const auto found = text.find(nfcMarker);
        if (found == std::string_view::npos) return std::nullopt;
        return found + nfcMarker.size();
    }
    // Search the NFC form and map the match end back into the original text.
    std::string composed;
    icu::StringByteSink<std::string> sink(&composed);
    icu::Edits edits;
    status = U_ZERO_ERROR;
    nfc->normalizeUTF8(0, text, sink, &edits, status);
    if (U_FAILURE(status)) return std::nullopt;
    const auto found = composed.find(nfcMarker);
    if (found == std::string::npos) return std::nullopt;
    auto iterator = edits.getFineIterator();
    const auto end = iterator.sourceIndexFromDestinationIndex(static_cast<int32_t>(found + nfcMarker.size()), status);
    if (U_FAILURE(status)) return std::nullopt;
    return static_cast<std::size_t>(end);
}

UChar32 firstScalar(std::string_view cluster) {
    int32_t offset = 0;
    UChar32 c = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(cluster.data()), offset, static_cast<int32_t>(cluster.size()), c);
    return c;
}

}  // namespace

std::optional<std::string> EmbeddedJSON::extract(std::string_view text, std::string_view marker,
                                                 std::int64_t maximumBytes) {
    if (marker.empty()) return std::nullopt;
    const auto afterMarker = markerEnd(text, marker);
    if (!afterMarker) return std::nullopt;

    GraphemeWalk walk(text);
    // A match that ends inside a cluster leaves that cluster to the walk, which
    // then finds no bracket there.
    std::size_t position = walk.boundaryAtOrBefore(*afterMarker);
    while (position < text.size()) {
        const auto end = walk.next(position);
        if (!u_isUWhiteSpace(firstScalar(text.substr(position, end - position)))) break;
        position = end;
    }
    if (position >= text.size()) return std::nullopt;
    const char opening = text[position];
    if ((opening != '{' && opening != '[') || walk.next(position) != position + 1) return std::nullopt;

    const std::size_t start = position;
    std::int64_t depth = 0;
    bool inString = false;
    bool escaped = false;
    while (position < text.size()) {
        const auto end = walk.next(position);
        if (static_cast<std::int64_t>(end - start) > maximumBytes) return std::nullopt;
        // Only single-byte clusters can be one of the characters that matter.
        const char c = end == position + 1 ? text[position] : '\0';
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (depth == 1) return std::string(text.substr(start, end - start));
            --depth;
        }
        position = end;
    }
    return std::nullopt;
}

}  // namespace karvel
