#pragma once

#include <string>
#include <variant>
#include <vector>

namespace karvel {

/// The value a record reads for one extraction rule, in case order: a text, a
/// list of texts (a JSON array), a number, a boolean, or null (nothing found, a
/// JSON null or a JSON object). HTML records give only a text or null.
/// Equality goes by case and payload, so the number 3.0 differs from the text "3".
using StructuredValue =
    std::variant<std::string, std::vector<std::string>, double, bool, std::monostate>;

}  // namespace karvel
