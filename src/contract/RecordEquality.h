#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// How records compare their texts: equal when canonically equivalent, so a
/// title written in composed and in decomposed form is one title. Letter case counts.
namespace karvel {

bool sameText(std::string_view a, std::string_view b);
bool sameText(const std::optional<std::string>& a, const std::optional<std::string>& b);
inline bool sameText(const std::string& a, const std::string& b) {
    return sameText(std::string_view(a), std::string_view(b));
}
bool sameTexts(const std::vector<std::string>& a, const std::vector<std::string>& b);
/// Maps compare by content: keys and values by canonical equivalence.
bool sameTextMap(const std::map<std::string, std::string>& a, const std::map<std::string, std::string>& b);

}  // namespace karvel
