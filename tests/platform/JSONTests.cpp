/*
 * Tests the JSON layer. JSONWriter controls key order, escaping and number text. JSONReader
 * enforces depth and node limits, keeps integers exact and rejects NUL bytes. JSONField decoding
 * reports failures with the path where they occurred. The encoding helpers and JSONObjectBuilder
 * turn lists, maps, dates and records into a JSONValue. decodingFailure runs decodeJSON with a
 * given reader and returns the description of any Error it throws, or an empty string on success.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

using namespace karvel;

namespace {

std::string decodingFailure(std::string_view text, const std::function<void(const JSONField&)>& decode) {
    try {
        decodeJSON(text, [&](const JSONField& root) {
            decode(root);
            // decodeJSON returns whatever the callback returns, as the nesting test uses, so a
            // dummy 0 is returned.
            return 0;
        });
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

}  // namespace

// Pretty output sorts keys, writes " : " between key and value, indents by two spaces, writes an
// empty object as {} and drops the .0 from 30.0. It keeps '/' unescaped, while plain writeJSON
// escapes it as \/.
TEST(JSONWriter, PrettySortedUnescapedSlashes) {
    auto value = JSONValue::object({{"b", 1},
                                    {"a", "x/y"},
                                    {"c", JSONValue::array({1, 2})},
                                    {"d", JSONValue::emptyObject()},
                                    {"e", 30.0}});
    EXPECT_EQ(writePrettyJSON(value),
              "{\n  \"a\" : \"x/y\",\n  \"b\" : 1,\n  \"c\" : [\n    1,\n    2\n  ],\n  \"d\" : {},\n  \"e\" : 30\n}");
    EXPECT_EQ(writeJSON(JSONValue("x/y"), {.sortedKeys = true}), "\"x\\/y\"");
}

TEST(JSONWriter, KeyOrderFoldsLettersAndComparesDigitRunsByValue) {
    auto value = JSONValue::object({{"className", 1}, {"a10", 2}, {"classification", 3}, {"a2", 4}});
    // Digit runs compare by value, so a2 comes before a10. Letters compare case-folded, so in
    // "classification" and "className" the sixth letters i and n decide, and i comes first. A
    // plain byte comparison would put the capital N first.
    EXPECT_EQ(writeJSON(value, {.sortedKeys = true}), R"({"a2":4,"a10":2,"classification":3,"className":1})");
    EXPECT_LT(compareJSONKeys("a", "B"), 0);
    EXPECT_LT(compareJSONKeys("A", "a"), 0);  // tie broken by bytes
    EXPECT_EQ(compareJSONKeys("k", "k"), 0);
}

TEST(JSONWriter, EscapesAndNumbers) {
    struct Case {
        JSONValue value;
        std::string expected;
    } cases[] = {
        {JSONValue("a\"b\\\b\f\n\r\t\x01\x1f"), R"("a\"b\\\b\f\n\r\t\u0001\u001f")"},
        {JSONValue("é→"), "\"é→\""},
        {JSONValue(2.5), "2.5"},
        {JSONValue(0.1), "0.1"},
        {JSONValue(-3.0), "-3"},
        {JSONValue(static_cast<std::int64_t>(9223372036854775807)), "9223372036854775807"},
        {JSONValue(1e20), "1e+20"},
        {JSONValue(nullptr), "null"},
        {JSONValue(true), "true"},
        {JSONValue::emptyArray(), "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeJSON(c.value, {}), c.expected);
    // DEL and the C1 controls are valid JSON as they are; the option escapes
    // them as well, for a line shown on a terminal.
    const JSONValue controls("\x1b\x7f\xC2\x85\xC2\x9b\xC2\xA0/\xC2");
    // Without the option only ESC is escaped. With it, DEL and the C1 controls U+0085 and U+009B
    // are escaped too. U+00A0 is not a control and stays raw, and the trailing lone \xC2 byte
    // passes through unchanged in both modes.
    EXPECT_EQ(writeJSON(controls, {}), "\"\\u001b\x7f\xC2\x85\xC2\x9b\xC2\xA0\\/\xC2\"");
    EXPECT_EQ(writeJSON(controls, {.escapedControls = true}),
              "\"\\u001b\\u007f\\u0085\\u009b\xC2\xA0\\/\xC2\"");
    // The option applies to object keys as well as values.
    EXPECT_EQ(writeJSON(JSONValue::object(JSONValue::Object{{"k\xC2\x9b", "v"}}), {.escapedControls = true}),
              "{\"k\\u009b\":\"v\"}");
    // NaN has no JSON form, so writing it throws JSONEncodingError instead of producing text.
    try {
        writeJSON(JSONValue(std::nan("")), {});
        ADD_FAILURE() << "NaN was written";
    } catch (const JSONEncodingError& error) {
        EXPECT_EQ(error.description(), "Unable to encode Double.nan directly in JSON.");
    }
}

TEST(JSONReader, DuplicateKeysLastWinsAndIntegersStayExact) {
    auto value = readJSON(R"({"a":1,"a":2,"n":9223372036854775807,"f":2.0,"g":2.5})");
    // With the duplicate key, the later value wins, and the object holds 4 members rather than 5.
    EXPECT_EQ(value.find("a")->integer(), 2);
    EXPECT_EQ(value.find("n")->integer(), INT64_MAX);
    // integer() accepts 2.0, because it is integral, but gives nothing for 2.5.
    EXPECT_EQ(value.find("f")->integer(), 2);
    EXPECT_FALSE(value.find("g")->integer().has_value());
    EXPECT_EQ(value.object().size(), 4u);
    // Integer literals just past either end of int64 are no integers, even where
    // the nearest double is -2^63.
    EXPECT_EQ(readJSON("-9223372036854775808").integer(), INT64_MIN);
    EXPECT_FALSE(readJSON("-9223372036854775809").integer().has_value());
    EXPECT_FALSE(readJSON("9223372036854775808").integer().has_value());
    // number() still answers for a literal outside int64, with the nearest double.
    EXPECT_EQ(readJSON("-9223372036854775809").number(), -9223372036854775808.0);
}

TEST(JSONReader, LimitsAndSyntax) {
    using Kind = JSONReadError::Kind;
    // kindOf maps a successful read to nullopt and a JSONReadError to its kind.
    auto kindOf = [](std::string_view text, JSONReadLimits limits) -> std::optional<Kind> {
        try {
            readJSON(text, limits);
            return std::nullopt;
        } catch (const JSONReadError& error) {
            return error.kind();
        }
    };
    std::string nested64 = std::string(64, '[') + std::string(64, ']');
    std::string nested64WithNumber = std::string(64, '[') + "1" + std::string(64, ']');
    JSONReadLimits limits{64, 100000};
    EXPECT_EQ(kindOf(nested64, limits), std::nullopt);
    // Under a depth limit of 64, 64 empty nested arrays pass, but a number inside them exceeds the
    // limit.
    EXPECT_EQ(kindOf(nested64WithNumber, limits), Kind::tooDeep);
    std::string many = "[";
    for (int i = 0; i < 99999; ++i) many += i ? ",1" : "1";
    many += "]";
    // 99,999 elements plus the enclosing array make 100,000 nodes, exactly the limit; one more
    // element exceeds it.
    EXPECT_EQ(kindOf(many, limits), std::nullopt);
    EXPECT_EQ(kindOf(many.substr(0, many.size() - 1) + ",1]", limits), Kind::tooManyNodes);
    // A million unclosed brackets report invalid, while the same brackets balanced report tooDeep,
    // so bad syntax is reported ahead of excess depth.
    EXPECT_EQ(kindOf(std::string(1 << 20, '['), limits), Kind::invalid);
    EXPECT_EQ(kindOf(std::string(1 << 20, '[') + std::string(1 << 20, ']'), limits), Kind::tooDeep);
    EXPECT_EQ(kindOf("", {}), Kind::invalid);
    EXPECT_EQ(kindOf("{\"a\":\"\xff\"}", {}), Kind::invalid);
    // The default limits allow 512 levels of empty arrays but not 513.
    EXPECT_EQ(kindOf(std::string(513, '[') + std::string(513, ']'), {}), Kind::tooDeep);
    EXPECT_EQ(kindOf(std::string(512, '[') + std::string(512, ']'), {}), std::nullopt);
}

// The whole buffer is the document: a NUL byte ends nothing, and a raw NUL is
// invalid wherever it stands.
TEST(JSONReader, NULBytesAreInvalidAnywhere) {
    using namespace std::string_literals;
    const std::string cases[] = {
        "{\"a\":1}\0"s,          "{\"a\":1}\0garbage{"s, "\0{\"a\":1}"s, "\0"s,
        "[1,\0 2]"s,             "{\"a\"\0:1}"s,         "{\"a\":\"x\0y\"}"s, "\"\0\""s,
        "1\0"s,                  "true\0"s,              " \0 "s,
    };
    for (const std::string& text : cases) {
        // PrintToString shows the NUL bytes in the trace, which a C string would cut short.
        SCOPED_TRACE(testing::PrintToString(text));
        try {
            readJSON(text);
            ADD_FAILURE() << "no error";
        } catch (const JSONReadError& error) {
            EXPECT_EQ(error.kind(), JSONReadError::Kind::invalid);
            EXPECT_EQ(error.description(), "JSON decoding failed: the data is not valid JSON");
        }
    }
    // The escaped form stays a valid string holding a NUL.
    EXPECT_EQ(readJSON("\"x\\u0000y\"").string(), "x\0y"s);
}

TEST(JSONDecoding, NestingCountsArraysAndObjectsOnly) {
    const auto nested = [](int levels, std::string_view inner) {
        return std::string(levels, '[') + std::string(inner) + std::string(levels, ']');
    };
    const auto countArrays = [](const JSONField& root) {
        int levels = 0;
        // Walks down through first elements while they are arrays, counting each level and
        // stopping at an empty array.
        for (const JSONValue* value = &root.value(); value->isArray(); value = &value->array().front()) {
            ++levels;
            if (value->array().empty()) break;
        }
        return levels;
    };
    // Records read through the platform's limit: 512 levels of arrays and objects,
    // whatever they hold; a scalar is no level of its own.
    EXPECT_EQ(decodeJSON(nested(512, "1"), countArrays), 512);
    EXPECT_EQ(decodeJSON(nested(511, "{\"a\":1}"), countArrays), 511);
    EXPECT_EQ(decodingFailure(nested(513, ""), [](const JSONField&) {}),
              "JSON decoding failed: the data is not valid JSON");
    EXPECT_EQ(decodingFailure(nested(512, "{}"), [](const JSONField&) {}),
              "JSON decoding failed: the data is not valid JSON");
}

// Paths join keys with dots and indexes in brackets, as in a.b[1].c. A type mismatch at the root
// names no path, and malformed text gives the generic message.
TEST(JSONDecoding, FailuresNameThePath) {
    struct Case {
        std::string text;
        std::function<void(const JSONField&)> decode;
        std::string expected;
    } cases[] = {
        {R"({})", [](const JSONField& f) { f["id"].string(); }, "JSON decoding failed at id: missing key"},
        {R"({"id":null})", [](const JSONField& f) { f["id"].string(); },
         "JSON decoding failed at id: expected string, found null"},
        {R"({"caps":["a","Network"]})",
         [](const JSONField& f) {
             // enumeration runs the callback on the text; a nullopt becomes an "unknown value"
             // failure that quotes the text.
             f["caps"].list<int>([](const JSONField& e) {
                 return e.enumeration<int>([](std::string_view t) -> std::optional<int> {
                     if (t == "a") return 1;
                     return std::nullopt;
                 });
             });
         },
         "JSON decoding failed at caps[1]: unknown value \"Network\""},
        {R"({"a":{"b":[1,{"c":2.5}]}})", [](const JSONField& f) { f["a"]["b"].at(1)["c"].integer(); },
         "JSON decoding failed at a.b[1].c: Parsed JSON number <2.5> does not fit in Int."},
        {R"([1])", [](const JSONField& f) { f["x"]; }, "JSON decoding failed: expected object, found array"},
        {R"({"a":1)", [](const JSONField&) {}, "JSON decoding failed: the data is not valid JSON"},
        {R"({"u":"a b"})", [](const JSONField& f) { f["u"].url(); },
         "JSON decoding failed at u: Invalid URL string."},
        {R"({"b":"not base64!"})", [](const JSONField& f) { f["b"].base64(); },
         "JSON decoding failed at b: invalid Base64 text"},
        {R"({"m":{"a":"x","b":2}})", [](const JSONField& f) { f["m"].textMap(); },
         "JSON decoding failed at m.b: expected string, found number"},
        {R"({"m":["a"]})", [](const JSONField& f) { f["m"].textMap(); },
         "JSON decoding failed at m: expected object, found array"},
        {R"({"o":{"n":"1"}})", [](const JSONField& f) { f.optional("o", &JSONField::textMap); f.optional("o", &JSONField::string); },
         "JSON decoding failed at o: expected string, found object"},
    };
    for (const auto& c : cases) EXPECT_EQ(decodingFailure(c.text, c.decode), c.expected) << c.text;
}

TEST(JSONDecoding, OptionalMembersTreatNullAsAbsent) {
    auto value = readJSON(R"({"a":null,"b":"x","n":2.0})");
    JSONField root(value);
    // optional treats a null member like a missing one, while contains still reports the null
    // member as present.
    EXPECT_FALSE(root.optional("a"));
    EXPECT_FALSE(root.optional("missing"));
    EXPECT_EQ(root.optional("b")->string(), "x");
    EXPECT_TRUE(root.contains("a"));
    EXPECT_EQ(root["n"].integer(), 2);
}

namespace {

std::string members(std::size_t count) {
    std::string text;
    // Builds an object whose members are "kN":"vN"; for example, a count of 2 gives
    // {"k0":"v0","k1":"v1"}.
    for (std::size_t i = 0; i < count; ++i) text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v" + std::to_string(i) + '"';
    return "{" + text + "}";
}

std::map<std::string, std::string> expectedMembers(std::size_t count) {
    std::map<std::string, std::string> map;
    for (std::size_t i = 0; i < count; ++i) map.emplace("k" + std::to_string(i), "v" + std::to_string(i));
    return map;
}

// A record as the encoding rules see one: it writes itself.
struct Point {
    int x = 0;
    // The integer read is narrowed to int without a range check.
    static Point fromJSON(const JSONField& field) { return {static_cast<int>(field["x"].integer())}; }
    JSONValue toJSON() const { return JSONValue::object({{"x", x}}); }
    bool operator==(const Point&) const = default;
};

// Uses default writer options, so slashes come out escaped.
std::string compact(const JSONValue& value) { return writeJSON(value, {}); }

enum class Shade { light, dark };
// The encoding helpers write a Shade as this text, as ListsMapsAndObjects expects.
std::string_view rawValue(Shade shade) { return shade == Shade::light ? "light" : "dark"; }

}  // namespace

TEST(JSONDecoding, TextMapsReadEveryMemberOnce) {
    // Each member is read where it stands; a lookup per member would make the
    // large row take quadratic time, which the per-test timeout catches.
    struct Case {
        std::string text;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {"{}", {}},
        {R"({"b":"2","a":"1","a\u0301":"3"})", {{"a", "1"}, {"b", "2"}, {"a\xCC\x81", "3"}}},
        {R"({"a":"1","a":"2"})", {{"a", "2"}}},
        {members(100'000), expectedMembers(100'000)},
    };
    for (const auto& c : cases) {
        auto value = readJSON(c.text);
        // The message shows only the first 40 characters, keeping failures of the 100,000-member
        // case readable.
        EXPECT_EQ(JSONField(value).textMap(), c.expected) << c.text.substr(0, 40);
    }
}

TEST(JSONDecoding, OptionalAndListMembersDecodeByTheGivenReader) {
    auto value = readJSON(R"({"name":"n","none":null,"url":"https://example.org/a","points":[{"x":1},{"x":2}],
                             "data":"aGk=","map":{"k":"v"}})");
    JSONField root(value);
    // optional with a reader yields nullopt for a null or missing member and otherwise the
    // reader's result.
    EXPECT_EQ(root.optional("name", &JSONField::string), std::optional<std::string>("n"));
    EXPECT_EQ(root.optional("none", &JSONField::string), std::nullopt);
    EXPECT_EQ(root.optional("missing", &JSONField::boolean), std::nullopt);
    EXPECT_EQ(root.optional("url", &JSONField::url)->text(), "https://example.org/a");
    EXPECT_EQ(root["points"].records<Point>(), (std::vector<Point>{{1}, {2}}));
    EXPECT_EQ(root.optional("points", &JSONField::records<Point>)->size(), 2u);
    EXPECT_EQ(root["data"].base64(), "hi");
    EXPECT_EQ(root.optional("map", &JSONField::textMap), (std::map<std::string, std::string>{{"k", "v"}}));
}

TEST(JSONEncoding, ListsMapsAndObjects) {
    EXPECT_EQ(compact(encodeTexts({"a", "b/c"})), R"(["a","b\/c"])");
    EXPECT_EQ(compact(encodeTexts({})), "[]");
    EXPECT_EQ(compact(encodeList(std::vector<Point>{{1}, {2}})), R"([{"x":1},{"x":2}])");
    EXPECT_EQ(compact(encodeList(std::vector<Shade>{Shade::dark, Shade::light})), R"(["dark","light"])");
    EXPECT_EQ(compact(encodeList(std::vector<int>{1, 2}, [](int n) { return JSONValue(n * 10); })), "[10,20]");
    // The text map is written in key order, a before b, whatever order it was given in.
    EXPECT_EQ(compact(encodeTextMap({{"b", "2"}, {"a", "1"}})), R"({"a":"1","b":"2"})");
    EXPECT_EQ(compact(encodeDate(Date::fromReference(60), DateCoding::referenceSeconds)), "60");
    // The ISO 8601 form writes the reference date plus 60 seconds, in UTC.
    EXPECT_EQ(compact(encodeDate(Date::fromReference(60), DateCoding::iso8601)), R"("2001-01-01T00:01:00Z")");

    // The builder keeps members in the order they were set, unlike the writer's sortedKeys option.
    // setIfPresent skips empty optionals, so "absent" never appears, while a present false is
    // still written.
    JSONObjectBuilder object({{"id", "x"}, {"n", 1}});
    object.setIfPresent("absent", std::optional<std::string>());
    object.setIfPresent("url", URL::parse("https://example.org/"));
    object.setIfPresent("point", std::optional<Point>(Point{3}));
    object.setIfPresent("points", std::optional<std::vector<Point>>(std::vector<Point>{{4}}));
    object.setIfPresent("shade", std::optional<Shade>(Shade::dark));
    object.setIfPresent("map", std::optional(std::map<std::string, std::string>{{"k", "v"}}));
    object.setIfPresent("flag", std::optional<bool>(false));
    // Setting a key again keeps its first position with the later value.
    object.set("id", "y");
    // build is called on an rvalue, consuming the builder.
    EXPECT_EQ(compact(std::move(object).build()),
              R"({"id":"y","n":1,"url":"https:\/\/example.org\/","point":{"x":3},"points":[{"x":4}],)"
              R"("shade":"dark","map":{"k":"v"},"flag":false})");
}
