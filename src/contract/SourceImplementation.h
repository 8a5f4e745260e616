#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// The kind of payload that implements a source.
enum class SourceImplementation { native, declarative, javaScript, wasm };

/// The raw value: the case name.
std::string_view rawValue(SourceImplementation value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for anything else.
std::optional<SourceImplementation> sourceImplementationFromRaw(std::string_view raw) noexcept;

}  // namespace karvel
