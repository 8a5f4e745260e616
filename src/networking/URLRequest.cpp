/*
 * Provides case-insensitive header lookup and editing for requests and responses, all built on one
 * helper that finds the first field whose name matches. After setValue, a request keeps at most
 * one field per name. Responses keep repeated fields, which value reads one at a time and values
 * reads all together.
 */
#include "networking/URLRequest.h"

#include <algorithm>

#include "platform/Text.h"

namespace karvel {

namespace {

// A template so that one search serves both const and mutable field vectors, returning an iterator
// of the matching constness.
template <class Fields>
auto findField(Fields& fields, std::string_view name) {
    return std::find_if(fields.begin(), fields.end(),
                        [&](const HTTPHeaderField& field) { return headerNamesEqual(field.name, name); });
}

}  // namespace

bool headerNamesEqual(std::string_view a, std::string_view b) noexcept {
    return text::equalsIgnoringASCIICase(a, b);
}

std::optional<std::string> URLRequest::value(std::string_view name) const {
    auto found = findField(headerFields, name);
    if (found == headerFields.end()) return std::nullopt;
    return found->value;
}

void URLRequest::setValue(std::string value, std::string name) {
    auto found = findField(headerFields, name);
    if (found == headerFields.end()) {
        headerFields.push_back({std::move(name), std::move(value)});
        return;
    }
    // The name is replaced too, so the field goes out with the caller's spelling of its letter
    // case.
    found->name = std::move(name);
    found->value = std::move(value);
    // Only one field per name goes out.
    headerFields.erase(std::remove_if(found + 1, headerFields.end(),
                                      [&](const HTTPHeaderField& field) { return headerNamesEqual(field.name, found->name); }),
                       headerFields.end());
}

void URLRequest::removeValue(std::string_view name) {
    headerFields.erase(std::remove_if(headerFields.begin(), headerFields.end(),
                                      [&](const HTTPHeaderField& field) { return headerNamesEqual(field.name, name); }),
                       headerFields.end());
}

std::optional<std::string> HTTPURLResponse::value(std::string_view name) const {
    auto found = findField(headerFields, name);
    if (found == headerFields.end()) return std::nullopt;
    return found->value;
}

// Unlike value, this keeps scanning past the first match, so each repeated field such as
// Set-Cookie comes back.
std::vector<std::string> HTTPURLResponse::values(std::string_view name) const {
    std::vector<std::string> result;
    for (const auto& field : headerFields)
        if (headerNamesEqual(field.name, name)) result.push_back(field.value);
    return result;
}

}  // namespace karvel
