#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parsing/ExtractionTransform.h"
#include "parsing/StructuredValue.h"

namespace karvel {

/// Runs a rule's transforms in order: at most 8, arguments of at most 1,024
/// bytes, and after every step at most 256 texts of at most 16,384 bytes.
/// Throws SourceError::parseFailed with the failing check's text.
StructuredValue applyTransforms(StructuredValue value, const std::vector<ExtractionTransform>& transforms);
StructuredValue applyTransform(const ExtractionTransform& transform, StructuredValue value);

/// The first number written in a text: digits of any script, one "." or ","
/// (written "."), no sign. Nothing when there is none.
std::optional<std::string> extractNumberText(std::string_view text);

/// The mapped text of a trimmed, lower-cased text: an exact key first, then any
/// key that normalises to it.
std::optional<std::string> lookupMapping(std::string_view text, const std::map<std::string, std::string>& mapping);

}  // namespace karvel
