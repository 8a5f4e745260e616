#include "cli/Output.h"

#include <cstdio>

namespace karvel::cli {

void printLine(std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

std::string formatJSONDocument(const JSONValue& value, const JSONWriteOptions& options) {
    std::string text = writeJSON(value, options);
    text += '\n';
    return text;
}

void printJSON(const JSONValue& value, const JSONWriteOptions& options) {
    std::string text = formatJSONDocument(value, options);
    std::fwrite(text.data(), 1, text.size(), stdout);
}

std::optional<std::string> isoDateString(std::optional<Date> date) {
    if (!date) return std::nullopt;
    return formatISO8601(*date);
}

}  // namespace karvel::cli
