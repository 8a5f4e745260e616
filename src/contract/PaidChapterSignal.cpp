/*
 * Decides whether a source hides paid chapters by searching the lower-cased chapter-record text
 * for a fixed set of markers.
 */
#include "contract/PaidChapterSignal.h"

#include <string>

#include "platform/Text.h"

namespace karvel {

bool PaidChapterSignal::hidesPaidChapters(std::string_view chapterRecords) {
    // Markers must be written in lowercase, because only the input is lowered. Short markers such
    // as "paid" also match inside longer words.
    static constexpr std::string_view markers[] = {
        "is_premium=false", "isaccessible=true", "charge=false", "islocked=false",
        "is_locked=false",  "coin",              "premium",      "paid",
    };
    const std::string lowered = text::lowercase(chapterRecords);
    for (auto marker : markers) {
        if (lowered.find(marker) != std::string::npos) return true;
    }
    return false;
}

}  // namespace karvel
