#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Date.h"
#include "platform/JSONValue.h"
#include "platform/JSONWriter.h"

namespace karvel::cli {

/// Pretty printed, keys sorted, "/" as is: the form of the reports.
inline constexpr JSONWriteOptions reportJSONOptions{
    .pretty = true, .sortedKeys = true, .unescapedSlashes = true};
/// The same with "/" written "\/", for the few reports printed that way.
inline constexpr JSONWriteOptions escapedSlashReportJSONOptions{
    .pretty = true, .sortedKeys = true, .unescapedSlashes = false};

/// Writes `line` and a newline to standard output.
void printLine(std::string_view line);

/// Prints a document and a newline to standard output. Records are handed in as
/// their `toJSON()` value (dates already coded as the command wants them).
/// Throws the writer's error (NaN, infinity) before anything is written.
void printJSON(const JSONValue& value, const JSONWriteOptions& options = reportJSONOptions);

/// The text `printJSON` writes, newline included.
std::string formatJSONDocument(const JSONValue& value,
                               const JSONWriteOptions& options = reportJSONOptions);

/// ISO 8601 internet date-time in UTC, whole seconds: 2024-05-06T07:08:09Z.
std::optional<std::string> isoDateString(std::optional<Date> date);

}  // namespace karvel::cli
