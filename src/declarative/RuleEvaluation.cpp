/*
 * Turns extraction rules into values and text for one structured record. evaluateRule picks where
 * a value comes from: the alternatives, the joined parts, a named operation value, or the record's
 * own lookup. Callers such as fieldText and evaluateListRule then apply the rule's transforms and
 * reduce the result with scalarText. Alternatives and parts recurse, and each sub-rule's own
 * transforms run before the choice or the join. expandRecordsPath fills a records path from
 * operation values limited to a narrow character set, and homepageOrigin builds an origin only for
 * an https homepage whose host passes the manifest's allowed domains.
 */
#include "declarative/RuleEvaluation.h"

#include <charconv>
#include <cmath>
#include <set>

#include "contract/SourceError.h"
#include "declarative/ExtractionTransforms.h"
#include "networking/PolicyGate.h"
#include "platform/Text.h"
#include "platform/URL.h"

namespace karvel {

namespace {

using Strings = std::vector<std::string>;

// A function-local static gives a lasting empty list, so a reference can still be returned when
// the rule has no transforms.
const std::vector<ExtractionTransform>& transformsOf(const ExtractionRule& rule) {
    static const std::vector<ExtractionTransform> none;
    return rule.transforms ? *rule.transforms : none;
}

// The rule's default when it has one, else the null alternative of StructuredValue.
StructuredValue defaultOrNull(const ExtractionRule& rule) {
    if (rule.defaultValue) return *rule.defaultValue;
    return std::monostate{};
}

// Checked byte by byte, so any non-ASCII byte fails; e.g. "en-us:1" passes, while "a/b" and "" do
// not.
bool isRecordsPathValue(std::string_view value) {
    if (value.empty() || value.size() > 128) return false;
    for (char c : value) {
        bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                       c == '-' || c == ':';
        if (!allowed) return false;
    }
    return true;
}


}  // namespace

StructuredValue evaluateRule(const StructuredRecord& record, const ExtractionRule& rule, const OperationValues& values) {
    // The first alternative whose transformed value reduces to non-empty text wins, and it is
    // returned as that text rather than in its own type; e.g. alternatives giving "" then " x "
    // return "x", since scalarText trims. When none does, the outer rule's default or null is
    // returned.
    if (rule.alternatives) {
        for (const auto& alternative : *rule.alternatives) {
            auto value = applyTransforms(evaluateRule(record, alternative, values), transformsOf(alternative));
            if (auto text = scalarText(value); text && !text->empty()) return *text;
        }
        return defaultOrNull(rule);
    }
    if (rule.parts) {
        // A part with no text (null or an empty list) adds nothing, and a list part adds only its
        // first element. The result is always a string, possibly empty.
        std::string joined;
        for (const auto& part : *rule.parts) {
            auto value = applyTransforms(evaluateRule(record, part, values), transformsOf(part));
            if (auto text = scalarText(value)) joined += *text;
        }
        return joined;
    }
    if (rule.valueName) {
        // A name missing from the operation values falls back to the default, not to the record.
        if (auto entry = values.find(*rule.valueName); entry != values.end()) return entry->second;
        return defaultOrNull(rule);
    }
    return record.value(rule);
}

std::vector<std::string> evaluateListRule(const StructuredRecord& record, const std::optional<ExtractionRule>& rule,
                                          const OperationValues& values) {
    if (!rule) return {};
    std::vector<StructuredValue> candidates;
    // A computed rule yields a single value, while a plain rule lets the record return every
    // match.
    if (rule->parts || rule->valueName || rule->alternatives) candidates.push_back(evaluateRule(record, *rule, values));
    else candidates = record.values(*rule);

    Strings flattened;
    // Strings and list elements are flattened into one list; numbers, booleans and null are
    // dropped at this step.
    for (auto& candidate : candidates) {
        if (auto* text = std::get_if<std::string>(&candidate)) flattened.push_back(std::move(*text));
        else if (auto* list = std::get_if<Strings>(&candidate))
            for (auto& element : *list) flattened.push_back(std::move(element));
    }
    // The rule's transforms run once on the whole list, so a transform may reshape the list or
    // reduce it to a single text.
    auto transformed = applyTransforms(StructuredValue(std::move(flattened)), transformsOf(*rule));

    Strings texts;
    if (auto* list = std::get_if<Strings>(&transformed)) texts = std::move(*list);
    else if (auto* text = std::get_if<std::string>(&transformed)) texts.push_back(std::move(*text));
    Strings result;
    result.reserve(texts.size());
    // E.g. transformed texts {" a ", "", "  "} give {"a"}.
    for (const auto& text : texts) {
        auto trimmed = text::trimView(text);
        if (!trimmed.empty()) result.emplace_back(trimmed);
    }
    return result;
}

std::optional<std::string> scalarText(const StructuredValue& value) {
    // A plain text is trimmed, but a list's first element is returned as it is and may be empty.
    if (auto* text = std::get_if<std::string>(&value)) return text::trim(*text);
    if (auto* list = std::get_if<Strings>(&value)) {
        if (list->empty()) return std::nullopt;
        return list->front();
    }
    if (auto* number = std::get_if<double>(&value)) return numberText(*number);
    if (auto* flag = std::get_if<bool>(&value)) return std::string(*flag ? "true" : "false");
    return std::nullopt;
}

std::string numberText(double value) {
    // Integral values under 1e15 fit easily in int64, so they print without a fraction; e.g. 3.0
    // gives "3".
    if (std::isfinite(value) && value == std::round(value) && std::fabs(value) < 1e15) {
        auto whole = static_cast<std::int64_t>(value);
        return std::to_string(whole);  // negative zero becomes 0
    }
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // to_chars without a format gives the shortest text that round-trips, e.g. 0.5 gives "0.5".
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string fieldText(const StructuredRecord& record, const ExtractionRule& rule, const OperationValues& values,
                      bool required) {
    auto value = applyTransforms(evaluateRule(record, rule, values), transformsOf(rule));
    auto text = scalarText(value);
    // Empty text counts as missing only when the field is required.
    if (required && (!text || text->empty())) throw SourceError::parseFailed(std::string("Required field is missing"));
    return text.value_or("");
}

std::string expandRecordsPath(std::string_view path, const OperationValues& values) {
    // A path without any brace is returned unchanged, and no values are checked.
    if (path.find('{') == std::string_view::npos) return std::string(path);
    struct Placeholder {
        std::size_t begin, end;
        std::string name;
    };
    std::vector<Placeholder> placeholders;
    for (std::size_t i = 0; i < path.size(); ++i) {
        // A placeholder is "{", an ASCII letter, then letters, digits or "_", then "}"; anything
        // else stays literal. Moving i to the closing brace keeps placeholders from overlapping.
        if (path[i] != '{' || i + 1 >= path.size() || !text::isASCIILetter(path[i + 1])) continue;
        std::size_t j = i + 2;
        while (j < path.size() && (text::isASCIIAlphanumeric(path[j]) || path[j] == '_')) ++j;
        if (j < path.size() && path[j] == '}') {
            placeholders.push_back({i, j + 1, std::string(path.substr(i + 1, j - i - 1))});
            i = j;
        }
    }
    std::string out(path);
    // Replacing from the last placeholder backward keeps the stored offsets of earlier ones valid.
    // E.g. "a/{x}/{y}" with x="1" and y="22" yields "a/1/22".
    for (auto it = placeholders.rbegin(); it != placeholders.rend(); ++it) {
        auto entry = values.find(it->name);
        // A missing value, or one outside the allowed characters, fails the whole expansion;
        // values are never encoded here.
        if (entry == values.end() || !isRecordsPathValue(entry->second))
            throw SourceError::parseFailed("Invalid records path value: " + it->name);
        out.replace(it->begin, it->end - it->begin, entry->second);
    }
    return out;
}

std::optional<std::string> homepageOrigin(const SourceManifest& manifest) {
    const URL& homepage = manifest.homepageURL;
    // The scheme is compared case-insensitively, and a missing or empty host gives no origin.
    if (text::asciiLowercase(homepage.scheme()) != "https" || !homepage.host() || homepage.host()->empty())
        return std::nullopt;
    std::set<std::string> allowed;
    // Both the domains and the host are lowercased before PolicyGate::isHost, so letter case does
    // not change the outcome.
    for (const auto& domain : manifest.allowedDomains) allowed.insert(text::lowercase(domain));
    if (!PolicyGate::isHost(text::lowercase(*homepage.host()), allowed)) return std::nullopt;
    std::string origin = homepage.scheme() + "://";
    if (homepage.userInfo()) origin += *homepage.userInfo() + "@";
    const std::string& host = *homepage.host();
    // A host containing ':' is treated as IPv6 and wrapped in brackets, as URL syntax requires.
    origin += host.find(':') != std::string::npos ? "[" + host + "]" : host;
    if (homepage.port()) origin += ":" + std::to_string(*homepage.port());
    // The origin is parsed again, so the returned text is in the URL type's own form, and a built
    // text that fails to parse gives no origin.
    origin += "/";
    auto url = URL::parse(origin);
    if (!url) return std::nullopt;
    return url->text();
}

}  // namespace karvel
