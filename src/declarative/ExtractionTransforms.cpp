/*
 * Runs a chain of extraction transforms over a StructuredValue: empty, a text, a list of texts, a
 * number or a truth value. applyTransforms applies them in order, checking argument sizes before
 * each step and result sizes after it, so the chain stops at the first failure with
 * SourceError::parseFailed. Most transforms work text by text through mapTexts, which turns
 * numbers into text first. split, join, first, last and mapAny change the value's shape.
 * extractNumberText and lookupMapping are the per-text steps behind extractNumber and the mapping
 * transforms.
 */
#include "declarative/ExtractionTransforms.h"

#include "contract/SourceError.h"
#include "declarative/RuleEvaluation.h"
#include "parsing/MarkupPlainText.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using Strings = std::vector<std::string>;

[[noreturn]] void fail(const char* details) { throw SourceError::parseFailed(std::string(details)); }

constexpr std::size_t maximumTransforms = 8;
constexpr std::size_t maximumArgumentBytes = 1024;
constexpr std::size_t maximumResultTexts = 256;
constexpr std::size_t maximumResultTextBytes = 16384;

// Replaces non-overlapping matches left to right, so "aaa" with "aa"→"b" gives "ba". from must be
// non-empty, or find would keep matching at the same place; replaceLiteral checks this.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(from, start)) != std::string_view::npos; start = at + from.size()) {
        out.append(text.substr(start, at - start));
        out.append(to);
    }
    out.append(text.substr(start));
    return out;
}

// n separators yield n+1 pieces, so ",a," split on "," gives "", "a", "". The separator must be
// non-empty for the same reason as in replaceAll.
void splitInto(Strings& out, std::string_view text, std::string_view separator) {
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        out.emplace_back(text.substr(start, at - start));
    out.emplace_back(text.substr(start));
}

// Applies `f` to a text, to every element of a list, and to a number's text;
// truth values pass unchanged.
template <class F>
StructuredValue mapTexts(StructuredValue value, F&& f) {
    if (auto* text = std::get_if<std::string>(&value)) return StructuredValue(f(*text));
    if (auto* list = std::get_if<Strings>(&value)) {
        for (auto& element : *list) element = f(element);
        return value;
    }
    if (auto* number = std::get_if<double>(&value)) return StructuredValue(f(numberText(*number)));
    return value;
}

void checkResult(const StructuredValue& value) {
    auto tooLarge = [](const std::string& text) { return text.size() > maximumResultTextBytes; };
    if (auto* text = std::get_if<std::string>(&value)) {
        if (tooLarge(*text)) fail("Extraction transform result exceeds limit");
    } else if (auto* list = std::get_if<Strings>(&value)) {
        if (list->size() > maximumResultTexts) fail("Extraction transform result exceeds limit");
        for (const auto& element : *list)
            if (tooLarge(element)) fail("Extraction transform result exceeds limit");
    }
}

bool hasMapping(const ExtractionTransform& transform) { return transform.mapping && !transform.mapping->empty(); }

}  // namespace

// Keeps the first run of number code points as their original bytes, plus at most one '.' or ',',
// written as '.'. Text before the first digit is skipped, and any other character or a second
// separator ends the run. A trailing separator is dropped. "Ch. 12,5 end" gives "12.5",
// "1,234,567" gives "1.234", and "v." gives nothing.
std::optional<std::string> extractNumberText(std::string_view text) {
    std::string result;
    bool separatorTaken = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = i;
        const char32_t c = text::nextCodePoint(text, i);
        if (text::isNumber(c)) {
            result.append(text.substr(start, i - start));
        } else if (c == '.' || c == ',') {
            if (result.empty()) continue;
            if (separatorTaken) break;
            result += '.';
            separatorTaken = true;
        } else {
            if (result.empty()) continue;
            break;
        }
    }
    if (!result.empty() && result.back() == '.') result.pop_back();
    if (result.empty()) return std::nullopt;
    return result;
}

// Compares after trimming, lowercasing and NFC. The exact find hits keys already stored in that
// form; otherwise every key is normalised and the first match in map order wins. " Ongoing " finds
// a key "ongoing" directly and a key "ONGOING" by the scan.
std::optional<std::string> lookupMapping(std::string_view text, const std::map<std::string, std::string>& mapping) {
    auto normalise = [](std::string_view raw) { return text::nfc(text::lowercase(text::trimView(raw))); };
    std::string key = normalise(text);
    if (auto exact = mapping.find(key); exact != mapping.end()) return exact->second;
    for (const auto& [candidate, mapped] : mapping)
        if (normalise(candidate) == key) return mapped;
    return std::nullopt;
}

// An empty value passes every transform unchanged, even one whose argument is missing.
StructuredValue applyTransform(const ExtractionTransform& transform, StructuredValue value) {
    if (std::holds_alternative<std::monostate>(value)) return value;
    const auto& argument = transform.argument;
    switch (transform.kind) {
    case ExtractionTransformKind::trim:
        return mapTexts(std::move(value), [](const std::string& t) { return text::trim(t); });
    case ExtractionTransformKind::lowercase:
        return mapTexts(std::move(value), [](const std::string& t) { return text::lowercase(t); });
    case ExtractionTransformKind::uppercase:
        return mapTexts(std::move(value), [](const std::string& t) { return text::uppercase(t); });
    case ExtractionTransformKind::prefix:
        if (!argument) fail("prefix requires argument");
        return mapTexts(std::move(value), [&](const std::string& t) { return *argument + t; });
    case ExtractionTransformKind::suffix:
        if (!argument) fail("suffix requires argument");
        return mapTexts(std::move(value), [&](const std::string& t) { return t + *argument; });
    case ExtractionTransformKind::replaceLiteral:
        if (!argument || argument->empty() || !transform.replacement)
            fail("replaceLiteral requires non-empty argument and replacement");
        return mapTexts(std::move(value),
                        [&](const std::string& t) { return replaceAll(t, *argument, *transform.replacement); });
    case ExtractionTransformKind::split: {
        if (!argument || argument->empty()) fail("split requires a string and non-empty separator");
        Strings pieces;
        if (auto* text = std::get_if<std::string>(&value)) splitInto(pieces, *text, *argument);
        else if (auto* list = std::get_if<Strings>(&value))
            for (const auto& element : *list) splitInto(pieces, element, *argument);
        else fail("split requires a string and non-empty separator");
        return pieces;
    }
    case ExtractionTransformKind::join: {
        auto* list = std::get_if<Strings>(&value);
        // A single text fails rather than passing through; an empty list joins to "".
        if (!list || !argument) fail("join requires strings and a separator");
        std::string joined;
        for (std::size_t i = 0; i < list->size(); ++i) {
            if (i) joined += *argument;
            joined += (*list)[i];
        }
        return joined;
    }
    case ExtractionTransformKind::first:
    case ExtractionTransformKind::last: {
        bool first = transform.kind == ExtractionTransformKind::first;
        auto* list = std::get_if<Strings>(&value);
        if (!list) fail(first ? "first requires strings" : "last requires strings");
        // An empty list becomes the empty value, which every later transform passes over.
        if (list->empty()) return std::monostate{};
        return first ? list->front() : list->back();
    }
    case ExtractionTransformKind::extractNumber:
        return mapTexts(std::move(value), [](const std::string& t) { return extractNumberText(t).value_or(""); });
    case ExtractionTransformKind::mapValue:
        if (!hasMapping(transform)) fail("mapValue requires a mapping");
        return mapTexts(std::move(value), [&](const std::string& t) {
            if (auto mapped = lookupMapping(t, *transform.mapping)) return *mapped;
            return transform.replacement ? *transform.replacement : t;
        });
    // Returns the mapping of the first matching text or list element. With no match it returns the
    // replacement or the empty value. The result is never a list.
    case ExtractionTransformKind::mapAny: {
        if (!hasMapping(transform)) fail("mapAny requires a mapping");
        auto tryCandidate = [&](const std::string& t) { return lookupMapping(t, *transform.mapping); };
        if (auto* text = std::get_if<std::string>(&value)) {
            if (auto mapped = tryCandidate(*text)) return *mapped;
        } else if (auto* list = std::get_if<Strings>(&value)) {
            for (const auto& element : *list)
                if (auto mapped = tryCandidate(element)) return *mapped;
        }
        if (transform.replacement) return *transform.replacement;
        return std::monostate{};
    }
    case ExtractionTransformKind::stripHTML:
        // Numbers stay numbers here, unlike the other per-text transforms.
        if (std::holds_alternative<double>(value)) return value;
        return mapTexts(std::move(value), [](const std::string& t) { return MarkupPlainText::extract(t); });
    }
    return value;
}

StructuredValue applyTransforms(StructuredValue value, const std::vector<ExtractionTransform>& transforms) {
    // The count is checked before any work, so an over-long chain fails even on an empty value.
    if (transforms.size() > maximumTransforms) fail("Too many extraction transforms");
    for (const auto& transform : transforms) {
        if ((transform.argument && transform.argument->size() > maximumArgumentBytes) ||
            (transform.replacement && transform.replacement->size() > maximumArgumentBytes))
            fail("Extraction transform argument is too large");
        value = applyTransform(transform, std::move(value));
        // Checking after every step bounds intermediate values too, not just the final one.
        checkResult(value);
    }
    return value;
}

}  // namespace karvel
