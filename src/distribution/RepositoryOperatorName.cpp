/*
 * Checks an operator name against its display rules: byte length first, then trimming, then each
 * decoded code point.
 */
#include "distribution/RepositoryOperatorName.h"

#include "platform/Text.h"

namespace karvel {

bool isValidRepositoryOperatorName(std::string_view name) noexcept {
    if (name.empty() || name.size() > maximumRepositoryOperatorNameBytes) return false;
    if (text::trimView(name).size() != name.size()) return false;
    // The loop has no increment because nextCodePoint advances offset itself.
    for (std::size_t offset = 0; offset < name.size();) {
        const char32_t c = text::nextCodePoint(name, offset);
        if (c == text::invalidCodePoint || text::isControlOrFormat(c)) return false;
    }
    return true;
}

}  // namespace karvel
