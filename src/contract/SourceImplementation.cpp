/*
 * Maps SourceImplementation cases to their raw texts and back through one table indexed by the
 * enum's underlying value. The table order must therefore match the enum's declaration order.
 */
#include "contract/SourceImplementation.h"

#include <array>

namespace karvel {

namespace {
constexpr std::array<std::string_view, 4> rawValues = {
    "native",
    "declarative",
    "javaScript",
    "wasm"};
}  // namespace

std::string_view rawValue(SourceImplementation value) noexcept {
    return rawValues[static_cast<std::size_t>(value)];
}

std::optional<SourceImplementation> sourceImplementationFromRaw(std::string_view raw) noexcept {
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (rawValues[i] == raw) return static_cast<SourceImplementation>(i);
    }
    return std::nullopt;
}

}  // namespace karvel
