#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Text.h"

// Equality helpers for the extraction records: texts are equal when canonically
// equivalent, and an absent field equals only an absent field.
namespace karvel::canonicaltext {

inline bool same(const std::string& a, const std::string& b) { return text::canonicallyEqual(a, b); }

inline bool same(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!same(a[i], b[i])) return false;
    return true;
}

/// Maps compare as sets of pairs.
inline bool same(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b) {
    if (a.size() != b.size()) return false;
    if (a == b) return true;
    for (const auto& [key, value] : a) {
        bool found = false;
        for (const auto& [otherKey, otherValue] : b)
            if (same(key, otherKey) && same(value, otherValue)) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

template <class T>
bool same(const std::optional<T>& a, const std::optional<T>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || same(*a, *b);
}

}  // namespace karvel::canonicaltext
