/*
 * Reads and writes a preference value as a one-member JSON object: the member name is the case and
 * its `_0` member holds the payload. caseNames follows the variant's index order, so one table
 * serves both directions.
 */
#include "services/PreferenceValue.h"

#include <array>
#include <string_view>

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

namespace {

/// The member names of the cases, in the payload's index order.
constexpr std::array<std::string_view, 4> caseNames{"string", "bool", "integer", "strings"};

}  // namespace

PreferenceValue PreferenceValue::fromJSON(const JSONField& field) {
    // Counts how many case names appear. For {"bool":{"_0":true},"note":1}, present is 1 and found
    // is 1, so a Boolean is read.
    std::size_t found = caseNames.size();
    int present = 0;
    for (std::size_t index = 0; index < caseNames.size(); ++index) {
        if (field.contains(caseNames[index])) {
            found = index;
            ++present;
        }
    }
    if (present != 1) field.fail("Invalid number of keys found, expected one.");
    const JSONField payload = field[caseNames[found]]["_0"];
    switch (found) {
    case 0: return string(payload.string());
    case 1: return boolean(payload.boolean());
    case 2: return integer(payload.integer());
    default: return strings(payload.strings());
    }
}

JSONValue PreferenceValue::toJSON() const {
    JSONValue encoded = std::visit(
        [](const auto& value) -> JSONValue {
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::vector<std::string>>) {
                return encodeTexts(value);
            } else {
                return JSONValue(value);
            }
        },
        payload);
    // The variant index picks the member name, so integer(3) becomes {"integer":{"_0":3}}.
    return JSONValue::object(
        {{std::string(caseNames[payload.index()]), JSONValue::object({{"_0", std::move(encoded)}})}});
}

}  // namespace karvel
