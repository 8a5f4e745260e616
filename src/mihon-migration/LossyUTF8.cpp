/*
 * Appends raw bytes to a string as UTF-8 in which every sequence is well formed. Each complete
 * valid sequence is copied as it stands, and each ill-formed subpart becomes one replacement
 * character. Input with no byte at or above 0x80 is appended in one step. Any other input goes
 * through a byte loop that classifies each lead byte and narrows the allowed range of its first
 * continuation byte. Continuation bytes are then checked until one falls out of range or the input
 * ends.
 */
#include "mihon-migration/LossyUTF8.h"

#include <cstddef>

namespace karvel::mihon {

namespace {

// U+FFFD in its UTF-8 encoding, appended once for each rejected subpart.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool allASCII(std::string_view bytes) {
    for (unsigned char c : bytes) {
        if (c >= 0x80) return false;
    }
    return true;
}

}  // namespace

void appendLossyUTF8(std::string& out, std::string_view bytes) {
    // Pure ASCII is already valid UTF-8, so it skips the loop and the reserve.
    if (allASCII(bytes)) {
        out.append(bytes);
        return;
    }
    out.reserve(out.size() + bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    std::size_t i = 0;
    while (i < size) {
        unsigned char lead = data[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        // Allowed range of the second byte and the number of continuation bytes
        // (the well-formed sequences of the Unicode standard).
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        int continuation = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuation = 1;
        } else if (lead == 0xE0) {
            continuation = 2;
            low = 0xA0;
        } else if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF) {
            continuation = 2;
        } else if (lead == 0xED) {
            continuation = 2;
            high = 0x9F;
        } else if (lead == 0xF0) {
            continuation = 3;
            low = 0x90;
        } else if (lead >= 0xF1 && lead <= 0xF3) {
            continuation = 3;
        } else if (lead == 0xF4) {
            continuation = 3;
            high = 0x8F;
        } else {
            // Lead bytes 0x80–0xC1 and 0xF5–0xFF start no well-formed sequence, so each one alone
            // becomes a replacement.
            out.append(replacement);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int taken = 0;
        // Only the first continuation byte is held to the narrowed range; later ones accept
        // 0x80–0xBF. The loop also stops at the end of the input, so a sequence cut short at the
        // end is caught here.
        while (taken < continuation && j < size) {
            unsigned char c = data[j];
            unsigned char lo = taken == 0 ? low : 0x80;
            unsigned char hi = taken == 0 ? high : 0xBF;
            if (c < lo || c > hi) break;
            ++j;
            ++taken;
        }
        if (taken == continuation) {
            out.append(bytes.substr(i, j - i));
        } else {
            // For example, E2 82 41 stops with taken at 1 of 2, so E2 82 becomes one replacement.
            // Because i is then set to j, the byte 41 that broke the sequence is read again as a
            // new lead and kept.
            out.append(replacement);
        }
        i = j;
    }
}

}  // namespace karvel::mihon
