#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace karvel::mihon {

/// The form two texts are compared in: the text itself when it is ASCII (its own
/// NFC form), else its NFC form. Canonically equivalent texts get the same key.
std::string canonicalKey(std::string_view text);

/// Sorts texts by the code points of their NFC forms and drops canonical duplicates,
/// keeping the first of each. Reports list names and paths in this order.
void sortUniqueCanonical(std::vector<std::string>& texts);

/// Sorts texts by the code points of their NFC forms, keeping duplicates (stable).
void sortCanonical(std::vector<std::string>& texts);

}  // namespace karvel::mihon
