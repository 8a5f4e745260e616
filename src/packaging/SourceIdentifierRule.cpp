#include "packaging/SourceIdentifierRule.h"

namespace karvel {

bool matchesSourceIdentifierPattern(std::string_view identifier) noexcept {
    bool groupOpen = false;  // at least one letter or digit since the last separator
    for (char c : identifier) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            groupOpen = true;
        } else if ((c == '.' || c == '-') && groupOpen) {
            groupOpen = false;
        } else {
            return false;
        }
    }
    return groupOpen;
}

}  // namespace karvel
