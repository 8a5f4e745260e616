#pragma once

#include <string>

#include "platform/Error.h"
#include "platform/JSONValue.h"

namespace karvel {

/// A value JSON cannot hold: "Unable to encode <value> directly in JSON."
class JSONEncodingError : public Error {
public:
    explicit JSONEncodingError(double value) : value_(value) {}
    std::string description() const override;

private:
    double value_;
};

struct JSONWriteOptions {
    bool pretty = false;
    bool sortedKeys = false;
    /// Writes "/" as is instead of "\/".
    bool unescapedSlashes = false;
    /// Writes DEL and the C1 controls as \u escapes too, as JSON needs only for
    /// the C0 controls: for JSON printed as a line on a terminal.
    bool escapedControls = false;
};

/// Prints a value. Pretty output indents by two spaces, writes members as
/// `"key" : value` and empty containers as `[]` and `{}`. Sorted keys use
/// `compareJSONKeys`. Integral numbers below 2^53 print without fraction, others
/// in their shortest round-trip form. Throws JSONEncodingError for NaN or
/// infinity, which JSON cannot hold.
std::string writeJSON(const JSONValue& value, const JSONWriteOptions& options);

/// The key order of sorted output: ASCII letters compared case-insensitively,
/// runs of digits by their value, remaining ties by bytes. Returns <0, 0, >0.
int compareJSONKeys(std::string_view a, std::string_view b) noexcept;

/// Pretty, sorted, slashes unescaped: the form of every report the tool prints.
inline std::string writePrettyJSON(const JSONValue& value) {
    return writeJSON(value, {.pretty = true, .sortedKeys = true, .unescapedSlashes = true});
}

}  // namespace karvel
