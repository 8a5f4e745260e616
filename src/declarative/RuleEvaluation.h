#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/SourceManifest.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "parsing/ExtractionRule.h"
#include "parsing/StructuredDocument.h"
#include "parsing/StructuredValue.h"

namespace karvel {

/// Reads a value through a rule: the first of `alternatives` that gives a text,
/// else `parts` joined, else a named operation value, else the record's own
/// lookup. The rule's own transforms are left to the caller.
StructuredValue evaluateRule(const StructuredRecord& record, const ExtractionRule& rule, const OperationValues& values);

/// The texts of a list field, its transforms applied to the whole list, trimmed,
/// empty texts dropped.
std::vector<std::string> evaluateListRule(const StructuredRecord& record, const std::optional<ExtractionRule>& rule,
                                          const OperationValues& values);

/// One line of text: a trimmed text, a list's first element, a number's text,
/// "true"/"false"; nothing for null or an empty list.
std::optional<std::string> scalarText(const StructuredValue& value);

/// Whole numbers below 10^15 in magnitude as integers ("3", "-0.0" → "0"),
/// anything else in the shortest round-trip form.
std::string numberText(double value);

/// The rule evaluated, its transforms applied, as scalar text. A required field
/// without text fails with "Required field is missing"; an optional one gives "".
std::string fieldText(const StructuredRecord& record, const ExtractionRule& rule, const OperationValues& values,
                      bool required);

/// Fills "{name}" placeholders of a records path with values of 1 to 128
/// characters of A–Z a–z 0–9 _ - :; else "Invalid records path value: <name>".
std::string expandRecordsPath(std::string_view path, const OperationValues& values);

/// "https://host[:port]/" of an https homepage on an allowed domain.
std::optional<std::string> homepageOrigin(const SourceManifest& manifest);

}  // namespace karvel
