#pragma once

#include <optional>
#include <string_view>

namespace karvel {

/// What one transform step of an extraction rule does to the value read.
enum class ExtractionTransformKind {
    trim,
    lowercase,
    uppercase,
    prefix,
    suffix,
    replaceLiteral,
    split,
    join,
    first,
    last,
    extractNumber,
    mapValue,
    mapAny,
    stripHTML,
};

/// The raw value: the case name.
std::string_view rawValue(ExtractionTransformKind value) noexcept;
/// Exact, case-sensitive match of a raw value; nullopt for anything else.
std::optional<ExtractionTransformKind> extractionTransformKindFromRaw(std::string_view raw) noexcept;

}  // namespace karvel
