#pragma once

#include <map>
#include <string>
#include <string_view>

namespace karvel {

/// Fills the placeholders ("{name}": an ASCII letter, then letters, digits and
/// "_") of a template from `values`. All placeholders are found in one scan, so an
/// inserted value is never expanded again. With `encode`, inserted values keep
/// letters, marks and digits of any script and "-._~", the rest percent-encoded.
/// Throws SourceError::parseFailed("Missing template value: <name>").
std::string expandTemplate(std::string_view text, const std::map<std::string, std::string>& values, bool encode);

/// Percent-encodes as UTF-8 with upper-case hex every byte except A–Z a–z 0–9 - . _ ~.
std::string percentEncodeUnreserved(std::string_view text);

}  // namespace karvel
