/*
 * Checks a URL path suffix byte by byte against a short ASCII set and rejects a leading "/" and
 * any ".."; e.g. "v1/page.json" passes while "a/../b" fails.
 */
#include "declarative/URLValueSuffix.h"

namespace karvel {

bool isValidURLValueSuffix(std::string_view suffix) noexcept {
    if (suffix.empty() || suffix.size() > 64 || suffix.front() == '/' ||
        suffix.find("..") != std::string_view::npos)
        return false;
    for (char c : suffix) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == '.' || c == '/';
        if (!allowed) return false;
    }
    return true;
}

}  // namespace karvel
