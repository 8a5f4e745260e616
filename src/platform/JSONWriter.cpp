/*
 * Serialises a JSONValue into a string. writeJSON runs a Writer that walks the tree recursively.
 * Scalars go to writeNumber and writeString, and containers add commas and, when pretty, line
 * breaks with indentation. Sorted output orders pointers to members with compareJSONKeys and
 * leaves the value itself unchanged. A NaN or infinity throws JSONEncodingError out of writeJSON,
 * which then returns nothing.
 */
#include "platform/JSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/Text.h"

namespace karvel {

namespace {

using text::isASCIIDigit;
using text::asciiLower;

// Unescaped bytes are copied in runs: flush appends from runStart up to an escape, then the escape
// follows. With slashes escaped, a/b becomes a\/b.
void writeString(std::string& out, std::string_view text, const JSONWriteOptions& options) {
    out += '"';
    const bool unescapedSlashes = options.unescapedSlashes;
    const bool allControls = options.escapedControls;
    std::size_t runStart = 0;
    auto flush = [&](std::size_t end) { out.append(text.data() + runStart, end - runStart); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        const char* escape = nullptr;
        std::size_t escaped = 1;
        char buffer[8];
        switch (c) {
        case '"': escape = "\\\""; break;
        case '\\': escape = "\\\\"; break;
        case '\b': escape = "\\b"; break;
        case '\f': escape = "\\f"; break;
        case '\n': escape = "\\n"; break;
        case '\r': escape = "\\r"; break;
        case '\t': escape = "\\t"; break;
        case '/':
            if (!unescapedSlashes) escape = "\\/";
            break;
        default:
            // With escapedControls, DEL and a 0xC2 lead byte are also candidates. A length of 0
            // from controlCharacterLength leaves the byte in the current run, unescaped.
            if (c < 0x20 || (allControls && (c == 0x7F || c == 0xC2))) {
                // A C1 control is two UTF-8 bytes; its last byte is its value.
                escaped = text::controlCharacterLength(text, i);
                if (escaped == 0) break;
                const auto value = static_cast<unsigned char>(text[i + escaped - 1]);
                static const char hex[] = "0123456789abcdef";
                buffer[0] = '\\'; buffer[1] = 'u'; buffer[2] = '0'; buffer[3] = '0';
                buffer[4] = hex[value >> 4]; buffer[5] = hex[value & 15]; buffer[6] = 0;
                escape = buffer;
            }
        }
        if (escape) {
            flush(i);
            out += escape;
            // Skips the rest of the sequence so its bytes are not copied again after the escape.
            i += escaped - 1;
            runStart = i + 1;
        }
    }
    flush(text.size());
    out += '"';
}

void writeNumber(std::string& out, const JSONValue& value) {
    // Exact integers below 2^53 in magnitude print as plain digits, so 3.0 prints as 3.
    if (auto integer = value.integer(); integer && std::fabs(value.number()) < 9007199254740992.0) {
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, *integer);
        out.append(buffer, result.ptr);
        return;
    }
    double number = value.number();
    // Thrown before anything is written for this number.
    if (!std::isfinite(number)) throw JSONEncodingError(number);
    if (auto integer = value.integer()) {
        // Exact integers beyond 2^53 that came in as integers stay digit for digit.
        char buffer[24];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, *integer);
        // Larger exact integers print as digits only when their double equals number(). Anything
        // else takes the double path.
        if (static_cast<double>(*integer) == number) {
            out.append(buffer, result.ptr);
            return;
        }
    }
    char buffer[32];
    // to_chars without a precision writes the shortest form that reads back to the same double:
    // 2.5 as 2.5, 1e300 as 1e+300.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr);
}

class Writer {
public:
    // Holds references, so it must not outlive out and options; writeJSON uses it only as a
    // temporary.
    Writer(std::string& out, const JSONWriteOptions& options) : out_(out), options_(options) {}

    void write(const JSONValue& value, int level) {
        switch (value.type()) {
        case JSONValue::Type::null: out_ += "null"; break;
        case JSONValue::Type::boolean: out_ += value.boolean() ? "true" : "false"; break;
        case JSONValue::Type::number: writeNumber(out_, value); break;
        case JSONValue::Type::string: writeString(out_, value.string(), options_); break;
        case JSONValue::Type::array: writeArray(value.array(), level); break;
        case JSONValue::Type::object: writeObject(value.object(), level); break;
        }
    }

private:
    void newline(int level) {
        if (!options_.pretty) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(level) * 2, ' ');
    }

    void writeArray(const JSONValue::Array& elements, int level) {
        out_ += '[';
        if (elements.empty()) {
            out_ += ']';
            return;
        }
        // The comma goes before the line break, so pretty [1,2] at level 0 is "[\n  1,\n  2\n]".
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i) out_ += ',';
            newline(level + 1);
            write(elements[i], level + 1);
        }
        newline(level);
        out_ += ']';
    }

    void writeObject(const JSONValue::Object& members, int level) {
        out_ += '{';
        if (members.empty()) {
            out_ += '}';
            return;
        }
        // Pointers are sorted instead of members, so the value's own order is untouched and
        // nothing is copied.
        std::vector<const JSONValue::Member*> order;
        order.reserve(members.size());
        for (const auto& member : members) order.push_back(&member);
        if (options_.sortedKeys)
            std::sort(order.begin(), order.end(), [](const auto* a, const auto* b) {
                return compareJSONKeys(a->first, b->first) < 0;
            });
        bool first = true;
        for (const auto* member : order) {
            if (!first) out_ += ',';
            first = false;
            newline(level + 1);
            writeString(out_, member->first, options_);
            out_ += options_.pretty ? " : " : ":";
            write(member->second, level + 1);
        }
        newline(level);
        out_ += '}';
    }

    std::string& out_;
    const JSONWriteOptions& options_;
};

}  // namespace

std::string JSONEncodingError::description() const {
    // NaN is tested first. Any other value reaching here is an infinity, signed by its comparison
    // with zero.
    const char* name = std::isnan(value_) ? "Double.nan" : value_ < 0 ? "-Double.infinity" : "Double.infinity";
    return std::string("Unable to encode ") + name + " directly in JSON.";
}

int compareJSONKeys(std::string_view a, std::string_view b) noexcept {
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Digit runs in both keys compare by numeric value: "a2" precedes "a10" because a run of
        // length 1 is shorter than one of length 2.
        if (isASCIIDigit(a[i]) && isASCIIDigit(b[j])) {
            // Compare digit runs by value: skip leading zeros, then length, then digits.
            std::size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0') ++si;
            while (sj < b.size() && b[sj] == '0') ++sj;
            std::size_t ei = si, ej = sj;
            while (ei < a.size() && isASCIIDigit(a[ei])) ++ei;
            while (ej < b.size() && isASCIIDigit(b[ej])) ++ej;
            if (ei - si != ej - sj) return (ei - si) < (ej - sj) ? -1 : 1;
            for (std::size_t k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k] ? -1 : 1;
            // Both indices skip their whole run, leading zeros included, and those counts may
            // differ.
            i = ei;
            j = ej;
            continue;
        }
        char ca = asciiLower(a[i]), cb = asciiLower(b[j]);
        if (ca != cb) return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb) ? -1 : 1;
        ++i;
        ++j;
    }
    // A key that runs out first sorts first, so "a" precedes "ab".
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    // Remaining ties fall back to raw bytes: "007" precedes "7", and "A" precedes "a".
    int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

std::string writeJSON(const JSONValue& value, const JSONWriteOptions& options) {
    std::string out;
    Writer(out, options).write(value, 0);
    return out;
}

}  // namespace karvel
