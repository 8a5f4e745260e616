#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

using namespace karvel;

namespace {

std::string decodingFailure(std::string_view text, const std::function<void(const JSONField&)>& decode) {
    try {
        decodeJSON(text, [&](const JSONField& root) {
            decode(root);
            return 0;
        });
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

}  // namespace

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
    try {
        writeJSON(JSONValue(std::nan("")), {});
        ADD_FAILURE() << "NaN was written";
    } catch (const JSONEncodingError& error) {
        EXPECT_EQ(error.description(), "Unable to encode Double.nan directly in JSON.");
    }
}

TEST(JSONReader, DuplicateKeysLastWinsAndIntegersStayExact) {
    auto value = readJSON(R"({"a":1,"a":2,"n":9223372036854775807,"f":2.0,"g":2.5})");
    EXPECT_EQ(value.find("a")->integer(), 2);
    EXPECT_EQ(value.find("n")->integer(), INT64_MAX);
    EXPECT_EQ(value.find("f")->integer(), 2);
    EXPECT_FALSE(value.find("g")->integer().has_value());
    EXPECT_EQ(value.object().size(), 4u);
    // Integer literals just past either end of int64 are no integers, even where
    // the nearest double is -2^63.
    EXPECT_EQ(readJSON("-9223372036854775808").integer(), INT64_MIN);
    EXPECT_FALSE(readJSON("-9223372036854775809").integer().has_value());
    EXPECT_FALSE(readJSON("9223372036854775808").integer().has_value());
    EXPECT_EQ(readJSON("-9223372036854775809").number(), -9223372036854775808.0);
}

TEST(JSONReader, LimitsAndSyntax) {
    using Kind = JSONReadError::Kind;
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
    EXPECT_EQ(kindOf(nested64WithNumber, limits), Kind::tooDeep);
    std::string many = "[";
    for (int i = 0; i < 99999; ++i) many += i ? ",1" : "1";
    many += "]";
    EXPECT_EQ(kindOf(many, limits), std::nullopt);
    EXPECT_EQ(kindOf(many.substr(0, many.size() - 1) + ",1]", limits), Kind::tooManyNodes);
    EXPECT_EQ(kindOf(std::string(1 << 20, '['), limits), Kind::invalid);
    EXPECT_EQ(kindOf(std::string(1 << 20, '[') + std::string(1 << 20, ']'), limits), Kind::tooDeep);
    EXPECT_EQ(kindOf("", {}), Kind::invalid);
    EXPECT_EQ(kindOf("{\"a\":\"\xff\"}", {}), Kind::invalid);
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
    };
    for (const auto& c : cases) EXPECT_EQ(decodingFailure(c.text, c.decode), c.expected) << c.text;
}

TEST(JSONDecoding, OptionalMembersTreatNullAsAbsent) {
    auto value = readJSON(R"({"a":null,"b":"x","n":2.0})");
    JSONField root(value);
    EXPECT_FALSE(root.optional("a"));
    EXPECT_FALSE(root.optional("missing"));
    EXPECT_EQ(root.optional("b")->string(), "x");
    EXPECT_TRUE(root.contains("a"));
    EXPECT_EQ(root["n"].integer(), 2);
}
