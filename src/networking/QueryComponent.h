#pragma once

#include <string>
#include <string_view>

namespace karvel {

/// Appends `text` percent-encoded as the gate writes a query name or value:
/// every byte outside the unreserved set as %XX.
void appendQueryComponent(std::string& out, std::string_view text);

}  // namespace karvel
