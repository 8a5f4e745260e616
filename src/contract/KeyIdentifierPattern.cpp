#include "contract/KeyIdentifierPattern.h"

#include "platform/Regex.h"

namespace karvel {

bool matchesKeyIdentifierPattern(std::string_view text) {
    // Compiled once per thread: a compiled expression is not shared across threads.
    thread_local const Regex pattern("^[a-zA-Z0-9][a-zA-Z0-9._-]{0,127}$");
    return pattern.matches(text);
}

}  // namespace karvel
