#pragma once

#include <string_view>

namespace karvel {

/// Whether the whole text matches "^[a-zA-Z0-9][a-zA-Z0-9._-]{0,127}$": the
/// form of key identifiers and of the keys sources store values under.
bool matchesKeyIdentifierPattern(std::string_view text);

}  // namespace karvel
