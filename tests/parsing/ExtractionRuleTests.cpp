/*
 * Tests decoding ExtractionRule and ExtractionTransform from JSON text through decodeJSON and
 * their fromJSON functions, and encoding them back through toJSON and writeJSON. The failure
 * helper reduces a throwing decode to its Error description, so path-qualified messages such as
 * attributes[1] or mapping.a can be compared exactly. The cases pin several rules. Absent, null
 * and unknown keys all leave a field absent, and an empty list differs from an absent one. Nested
 * rules round-trip unchanged up to the depth the reader accepts. Equality treats canonically
 * equivalent texts as equal.
 */
#include <gtest/gtest.h>

#include <string>

#include "parsing/ExtractionRule.h"
#include "parsing/StructuredValue.h"
#include "platform/Error.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Decodes text into one rule. The top level must be an object. Any failure surfaces as the Error
// that failure() captures.
ExtractionRule decodeRule(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return ExtractionRule::fromJSON(f); });
}

ExtractionTransform decodeTransform(std::string_view text) {
    return decodeJSON(text, [](const JSONField& f) { return ExtractionTransform::fromJSON(f); });
}

// Compact output with default writer options. The round-trip tests expect it to reproduce their
// inputs byte for byte.
std::string compact(const JSONValue& value) { return writeJSON(value, {}); }

// Runs decode and returns the Error description, or "(decoded)" if nothing was thrown. Other
// exception types propagate and fail the test.
std::string failure(auto&& decode) {
    try {
        decode();
    } catch (const Error& error) {
        return error.description();
    }
    return "(decoded)";
}

TEST(ExtractionRuleTests, EmptyObjectIsTheRuleWithEveryFieldAbsent) {
    const auto rule = decodeRule("{}");
    EXPECT_EQ(rule, ExtractionRule{});
    // All nine optional fields are absent, and the rule encodes to an empty object.
    EXPECT_FALSE(rule.path || rule.attribute || rule.attributes || rule.constant || rule.defaultValue ||
                 rule.transforms || rule.valueName || rule.parts || rule.alternatives);
    EXPECT_EQ(compact(rule.toJSON()), "{}");
    // Explicit nulls count as absent, and the unknown key is ignored rather than refused.
    EXPECT_EQ(decodeRule(R"({"path":null,"constant":null,"parts":null,"unknown":5})"), ExtractionRule{});
}

TEST(ExtractionRuleTests, FieldsOfTheWrongTypeFail) {
    // Each error names the path to the offending value: a dotted key, an index in brackets, or
    // nothing at top level. A transform object without kind fails at transforms[0].kind.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({"constant":3})", "JSON decoding failed at constant: expected string, found number"},
        {R"({"attributes":"src"})", "JSON decoding failed at attributes: expected array, found string"},
        {R"({"attributes":["src",1]})", "JSON decoding failed at attributes[1]: expected string, found number"},
        {R"({"parts":[3]})", "JSON decoding failed at parts[0]: expected object, found number"},
        {R"({"transforms":[{}]})", "JSON decoding failed at transforms[0].kind: missing key"},
        {R"([])", "JSON decoding failed: expected object, found array"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure([&] { decodeRule(c.text); }), c.error) << c.text;
    }
}

TEST(ExtractionRuleTests, AbsentAndEmptyListsDiffer) {
    const auto empty = decodeRule(R"({"attributes":[]})");
    // attributes holds an empty vector. That makes the rule unequal to the default one, and pretty
    // output keeps the key with [].
    ASSERT_TRUE(empty.attributes);
    EXPECT_TRUE(empty.attributes->empty());
    EXPECT_NE(empty, ExtractionRule{});
    EXPECT_EQ(writePrettyJSON(empty.toJSON()), "{\n  \"attributes\" : []\n}");
    EXPECT_NE(ExtractionRule{.parts = std::vector<ExtractionRule>{}}, ExtractionRule{});
}

TEST(ExtractionRuleTests, EveryFieldRoundTrips) {
    const std::string text =
        R"({"path":"a.b","attribute":"abs:href","attributes":["data-src","src"],"constant":"c",)"
        R"("defaultValue":"d","transforms":[{"kind":"trim"},{"kind":"replaceLiteral","argument":"x","replacement":"y"}],)"
        R"("valueName":"v","parts":[{"constant":"p"}],"alternatives":[{"path":"q"}]})";
    // The input lists the keys in the order toJSON writes them, so the compact output must match
    // it exactly.
    const auto rule = decodeRule(text);
    EXPECT_EQ(rule.path, "a.b");
    EXPECT_EQ(rule.attribute, "abs:href");
    EXPECT_EQ(rule.attributes, (std::vector<std::string>{"data-src", "src"}));
    EXPECT_EQ(rule.constant, "c");
    EXPECT_EQ(rule.defaultValue, "d");
    ASSERT_TRUE(rule.transforms);
    // The second transform carries argument and replacement, and no mapping.
    EXPECT_EQ(rule.transforms->at(1),
              (ExtractionTransform{ExtractionTransformKind::replaceLiteral, "x", "y", std::nullopt}));
    EXPECT_EQ(rule.valueName, "v");
    EXPECT_EQ(rule.parts, std::vector<ExtractionRule>{ExtractionRule{.constant = "p"}});
    EXPECT_EQ(rule.alternatives, std::vector<ExtractionRule>{ExtractionRule{.path = "q"}});
    EXPECT_EQ(compact(rule.toJSON()), text);
    EXPECT_EQ(decodeRule(compact(rule.toJSON())), rule);
}

TEST(ExtractionRuleTests, NestedRulesDecodeAndReencodeUnchanged) {
    const std::string text =
        R"({"alternatives":[{"parts":[{"alternatives":[{"path":"a"},{"constant":"b"}]},{"valueName":"n"}]},{}]})";
    const auto rule = decodeRule(text);
    EXPECT_EQ(compact(rule.toJSON()), text);
    // Indexes alternatives[0].parts[0].alternatives[1], which is the {"constant":"b"} object.
    EXPECT_EQ((*(*(*rule.alternatives)[0].parts)[0].alternatives)[1].constant, "b");
    EXPECT_EQ(decodeRule(text), rule);
    // The copy is independent. Changing a nested constant in it leaves rule as it was and makes
    // the two unequal.
    auto changed = rule;
    (*(*(*changed.alternatives)[0].parts)[0].alternatives)[1].constant = "c";
    EXPECT_NE(changed, rule);
}

// Wraps innermost in depth layers of {"parts":[...]}. For example, nestedParts(2, "{}") gives
// {"parts":[{"parts":[{}]}]}.
std::string nestedParts(int depth, std::string_view innermost) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += R"({"parts":[)";
    text += innermost;
    for (int i = 0; i < depth; ++i) text += "]}";
    return text;
}

// The 100,000-level text is reported as not valid JSON, the same generic message as a syntax
// error.
TEST(ExtractionRuleTests, DeepNestingIsRefusedByTheReaderNotTheStack) {
    // A hostile definition nested far beyond any real one fails cleanly.
    EXPECT_EQ(failure([&] { decodeRule(nestedParts(100000, "{}")); }),
              "JSON decoding failed: the data is not valid JSON");

    // 200 levels are accepted and round-trip unchanged. A different innermost path makes the rules
    // unequal.
    const auto deep = decodeRule(nestedParts(200, R"({"path":"x"})"));
    EXPECT_EQ(compact(deep.toJSON()), nestedParts(200, R"({"path":"x"})"));
    EXPECT_EQ(decodeRule(compact(deep.toJSON())), deep);
    EXPECT_NE(decodeRule(nestedParts(200, R"({"path":"y"})")), deep);
}

TEST(ExtractionTransformTests, Coding) {
    // Only kind is required, and an explicit null argument is dropped when encoding.
    EXPECT_EQ(decodeTransform(R"({"kind":"trim"})"), ExtractionTransform{ExtractionTransformKind::trim});
    EXPECT_EQ(compact(decodeTransform(R"({"kind":"trim","argument":null})").toJSON()), R"({"kind":"trim"})");

    // Mapping keys land in a std::map, so the input order b, a comes back sorted. The extra
    // "other" key is ignored.
    const auto mapped = decodeTransform(R"({"kind":"mapValue","mapping":{"b":"2","a":"1"},"other":0})");
    EXPECT_EQ(mapped.mapping, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(decodeTransform(compact(mapped.toJSON())), mapped);

    // kind must be a string naming a known kind exactly. mapping must be an object whose values
    // are strings, and argument must be a string.
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {R"({})", "JSON decoding failed at kind: missing key"},
        {R"({"kind":null})", "JSON decoding failed at kind: expected string, found null"},
        {R"({"kind":"Trim"})", "JSON decoding failed at kind: unknown value \"Trim\""},
        {R"({"kind":"mapAny","mapping":{"a":1}})", "JSON decoding failed at mapping.a: expected string, found number"},
        {R"({"kind":"mapAny","mapping":["a"]})", "JSON decoding failed at mapping: expected object, found array"},
        {R"({"kind":"prefix","argument":true})", "JSON decoding failed at argument: expected string, found bool"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure([&] { decodeTransform(c.text); }), c.error) << c.text;
    }
}

TEST(ExtractionTransformTests, LargeMappingsDecodeInLinearTime) {
    // A definition of a few megabytes holds hundreds of thousands of entries;
    // looking each one up again by key would take minutes here, which the
    // per-test timeout catches. The decoding speed itself is in the benchmarks.
    const std::size_t entries = 300000;
    // Builds "k0":"v","k1":"v" and so on for 300,000 entries. Appending a bad entry after all of
    // them checks that the error still names its key.
    std::string text = R"({"kind":"mapValue","mapping":{)";
    for (std::size_t i = 0; i < entries; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    const auto transform = decodeTransform(text + "}}");
    ASSERT_TRUE(transform.mapping);
    EXPECT_EQ(transform.mapping->size(), entries);
    EXPECT_EQ(failure([&] { decodeTransform(text + R"(,"bad":1}})"); }),
              "JSON decoding failed at mapping.bad: expected string, found number");
}

TEST(ExtractionTransformTests, EqualityAndKinds) {
    // A mapValue with no mapping differs from one with an empty mapping. The empty mapping
    // survives decoding and encoding.
    const ExtractionTransform absent{ExtractionTransformKind::mapValue};
    ExtractionTransform empty = absent;
    empty.mapping.emplace();
    EXPECT_NE(absent, empty);
    EXPECT_EQ(decodeTransform(R"({"kind":"mapValue","mapping":{}})"), empty);
    EXPECT_EQ(compact(empty.toJSON()), R"({"kind":"mapValue","mapping":{}})");

    const char* raw[] = {"trim",  "lowercase", "uppercase",     "prefix",   "suffix", "replaceLiteral", "split",
                         "join",  "first",     "last",          "extractNumber", "mapValue", "mapAny", "stripHTML"};
    // The raw names are listed in enum order. Each must decode to the kind whose underlying value
    // is its index, and rawValue must give the name back.
    for (std::size_t i = 0; i < std::size(raw); ++i) {
        const auto kind = extractionTransformKindFromRaw(raw[i]);
        ASSERT_TRUE(kind) << raw[i];
        EXPECT_EQ(static_cast<std::size_t>(*kind), i);
        EXPECT_EQ(rawValue(*kind), raw[i]);
    }
    // Lookup is case-sensitive, and the empty name is no kind.
    EXPECT_FALSE(extractionTransformKindFromRaw("stripHtml"));
    EXPECT_FALSE(extractionTransformKindFromRaw(""));
}

TEST(StructuredValueTests, EqualityGoesByCaseAndPayload) {
    // Equality needs the same alternative. 3.0 is not "3", true is not 1.0, and an empty string or
    // list is not the monostate null.
    EXPECT_EQ(StructuredValue(3.0), StructuredValue(3.0));
    EXPECT_NE(StructuredValue(3.0), StructuredValue(std::string("3")));
    EXPECT_NE(StructuredValue(true), StructuredValue(1.0));
    EXPECT_NE(StructuredValue(std::string()), StructuredValue(std::monostate{}));
    EXPECT_NE(StructuredValue(std::vector<std::string>{}), StructuredValue(std::monostate{}));
    EXPECT_EQ(StructuredValue(std::vector<std::string>{"a"}), StructuredValue(std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

// Paths and mapping keys compare under canonical equivalence, so é composed and decomposed are
// equal. Case still matters, and mapping values must also match.
TEST(ExtractionRuleTests, TextsCompareByCanonicalEquivalence) {
    const std::string composed = "caf\u00e9", decomposed = "cafe\u0301";
    EXPECT_EQ(ExtractionRule{.path = composed}, ExtractionRule{.path = decomposed});
    EXPECT_NE(ExtractionRule{.path = "Cafe"}, ExtractionRule{.path = "cafe"});
    EXPECT_EQ((ExtractionTransform{ExtractionTransformKind::mapAny, std::nullopt, std::nullopt,
                                   std::map<std::string, std::string>{{composed, "x"}}}),
              (ExtractionTransform{ExtractionTransformKind::mapAny, std::nullopt, std::nullopt,
                                   std::map<std::string, std::string>{{decomposed, "x"}}}));
    EXPECT_NE((ExtractionTransform{ExtractionTransformKind::mapAny, std::nullopt, std::nullopt,
                                   std::map<std::string, std::string>{{"a", "x"}}}),
              (ExtractionTransform{ExtractionTransformKind::mapAny, std::nullopt, std::nullopt,
                                   std::map<std::string, std::string>{{"a", "y"}}}));
}

}  // namespace
}  // namespace karvel
