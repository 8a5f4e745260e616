/*
 * Specifies the JSON path language. parseJSONPath turns a dotted path into Segment values, or
 * nullopt when the text is malformed. evaluateJSONPath walks those segments over a JSONValue tree.
 * A result either points at one node of the tree or, after a collecting segment, holds a list of
 * such results, and later segments apply to each collected item. Member lookup and value matching
 * use canonical equivalence, and * chooses by canonical code-point order of keys. The find helper
 * runs parsing and evaluation and writes the result compactly, so most cases compare one string.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "parsing/JSONPath.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

using namespace JSONPath;

/// The compact JSON of what `path` finds in `json`, or "nothing".
std::string find(std::string_view path, std::string_view json) {
    // The JSON text is expected to be valid. A malformed path and a path that finds nothing both
    // give "nothing".
    const JSONValue root = readJSON(json);
    const auto segments = parseJSONPath(path);
    if (!segments) return "nothing";
    const auto found = evaluateJSONPath(*segments, root);
    if (!found) return "nothing";
    return writeJSON(found->toJSON(), {});
}

TEST(JSONPathTests, EvaluatesTheExamples) {
    // Numeric keys index arrays with an optional sign: +1 and -0 work, but -1, spaces and
    // out-of-range or overflowing indices find nothing. Leading zeros are allowed, and on an
    // object a digit key names a member. * takes the first array element or the smallest object
    // key. [] requires an array. [*] takes every value of an array or object, with object values
    // in key order. [k=v] keeps the elements whose k matches, giving [] when none does.
    struct Case {
        const char* path;
        const char* json;
        const char* expected;
    } cases[] = {
        {"data.items", R"({"data":{"items":[1,2]}})", "[1,2]"},
        {"data.missing", R"({"data":{"items":[1,2]}})", "nothing"},
        {"items.0", R"({"items":["a","b"]})", R"("a")"},
        {"items.+1", R"({"items":["a","b"]})", R"("b")"},
        {"items.-0", R"({"items":["a","b"]})", R"("a")"},
        {"items.2", R"({"items":["a","b"]})", "nothing"},
        {"items.-1", R"({"items":["a","b"]})", "nothing"},
        {"items.x", R"({"items":["a","b"]})", "nothing"},
        {"items. 1", R"({"items":["a","b"]})", "nothing"},
        {"items.1 ", R"({"items":["a","b"]})", "nothing"},
        {"items.+", R"({"items":["a","b"]})", "nothing"},
        {"items.9223372036854775808", R"({"items":["a","b"]})", "nothing"},
        {"items.99999999999999999999", R"({"items":["a","b"]})", "nothing"},
        {"items.01", R"({"items":["a","b"]})", R"("b")"},
        {"0", R"({"0":"member"})", R"("member")"},
        {"*", R"({"b":1,"a":2})", "2"},
        {"*", "[7,8]", "7"},
        {"*", "{}", "nothing"},
        {"*", "[]", "nothing"},
        {"*", "5", "nothing"},
        {"*.*", R"({"b":{"y":1,"x":[9]},"a":{"z":3}})", "3"},
        {"list[]", R"({"list":{"a":1}})", "nothing"},
        {"list[*]", R"({"list":{"a":1}})", "[1]"},
        {"list[*]", R"({"list":[1,"x"]})", R"([1,"x"])"},
        {"list[*]", R"({"list":"x"})", "nothing"},
        {"list[]", R"({"list":[]})", "[]"},
        {"list[*].id", R"({"list":{"b":{"id":2},"a":{"id":1},"c":{}}})", "[1,2]"},
        {"chapters[lang=en].id", R"({"chapters":[{"lang":"en","id":1},{"lang":"fr","id":2},{"lang":"en","id":3}]})",
         "[1,3]"},
        {"chapters[lang=de].id", R"({"chapters":[{"lang":"en","id":1},{"lang":"fr","id":2},{"lang":"en","id":3}]})",
         "[]"},
        {"chapters[lang=en]", R"({"chapters":{"lang":"en"}})", "nothing"},
        {"rows[max:score].name",
         R"({"rows":[{"score":5,"name":"a"},{"score":7,"name":"b"},{"score":7,"name":"c"},)"
         R"({"score":"9","name":"d"},{"score":true,"name":"e"},12]})",
         R"("b")"},
        {"rows[max:score]", R"({"rows":[{"score":"9"},{"score":null},[1]]})", "nothing"},
        {"rows[max:score]", R"({"rows":[{"score":-5,"n":1},{"score":-2.5,"n":2}]})", R"({"score":-2.5,"n":2})"},
        {"a[*].b[]", R"({"a":[{"b":[1,2]},{"b":[3]},{"b":4}]})", "[[1,2],[3]]"},
        {"a[*].b.0", R"({"a":[{"b":[1,2]},{"b":[3]},{"b":[]}]})", "[1,3]"},
        {"items[*]", R"({"items":[[1],[2]]})", "[[1],[2]]"},
    };
    // With max:, only numeric fields compete. The first of tied maxima wins, b over c. Strings
    // like "9", booleans and non-objects are skipped, and with no numeric candidate the result is
    // nothing. After a collecting segment, items where the rest of the path finds nothing are
    // dropped, such as the {} entry and "b":4.
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.path, c.json), c.expected) << c.path << " on " << c.json;
    }
}

TEST(JSONPathTests, MatchComparesTheTextOfScalars) {
    const char* rows =
        R"({"rows":[{"num":3,"i":0},{"num":3.0,"i":1},{"num":"3","i":2},{"num":3.5,"i":3},{"num":"03","i":4},)"
        R"({"flag":true,"i":5},{"flag":"true","i":6},{"flag":false,"i":7},{"num":"","i":8},{"num":null,"i":9},)"
        R"({"num":[3],"i":10},{"num":{},"i":11},{"flag":"True","i":12},{"num":-7,"i":13},)"
        R"({"num":1e15,"i":14},{"num":2.5,"i":15},{"num":999999999999999,"i":16},[3],"3"]})";
    // A match compares each scalar as text. 3, 3.0 and "3" all read as 3, and true matches "true"
    // but not "True". An empty value matches "". Null, arrays and objects never match.
    struct Case {
        const char* path;
        const char* expected;
    } cases[] = {
        {"rows[num=3].i", "[0,1,2]"},
        {"rows[flag=true].i", "[5,6]"},
        {"rows[flag=false].i", "[7]"},
        {"rows[num=].i", "[8]"},
        {"rows[num=null].i", "[]"},
        {"rows[num=-7].i", "[13]"},
        {"rows[num=1e+15].i", "[14]"},
        {"rows[num=2.5].i", "nothing"},  // "." always splits: no value can hold one
        {"rows[num=999999999999999].i", "[16]"},
        {"rows[0=3]", "[[3]]"},
        {"rows[*=3].i", "[3]"},  // "*" reads each element's smallest key, "i"; [3] has no "i"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.path, rows), c.expected) << c.path;
    }
    // Only the first = separates field from value, so the value may itself contain =.
    EXPECT_EQ(find("rows[a=x=y].i", R"({"rows":[{"a":"x=y","i":1},{"a":"x","i":2}]})"), "[1]");
}

TEST(JSONPathTests, ComparisonTextOfNumbers) {
    // Integral values print without a fraction, and negative zero prints as 0. 1e15 takes exponent
    // form while the 15-digit 999999999999999 stays plain. Null and containers have no comparison
    // text. Each call is given a 32-byte buffer.
    struct Case {
        double number;
        const char* text;
    } cases[] = {
        {3.0, "3"}, {-7.0, "-7"}, {-0.0, "0"}, {2.5, "2.5"}, {1e15, "1e+15"}, {-1e15, "-1e+15"},
        {999999999999999.0, "999999999999999"}, {0.1, "0.1"}, {1e20, "1e+20"}, {123456.789, "123456.789"},
    };
    for (const auto& c : cases) {
        char buffer[32];
        EXPECT_EQ(jsonComparisonText(JSONValue(c.number), buffer), c.text) << c.number;
    }
    char buffer[32];
    EXPECT_EQ(jsonComparisonText(JSONValue(nullptr), buffer), std::nullopt);
    EXPECT_EQ(jsonComparisonText(readJSON("[]"), buffer), std::nullopt);
}

TEST(JSONPathTests, InvalidPathsParseToNothing) {
    // Every path here is invalid: empty segments, stray or unbalanced brackets, text after a
    // bracket, and a bracket holding a bare name. So are an empty or non-identifier max field, a
    // 65-character max field, and 33 segments (a plus 32 ".a").
    const std::string longField(65, 'f');
    std::string thirtyThree = "a";
    for (int i = 1; i < 33; ++i) thirtyThree += ".a";
    for (const std::string& path :
         {std::string(), std::string(".a"), std::string("a."), std::string("a..b"), std::string("a]"),
          std::string("[x]"), std::string("a[b]c"), std::string("a[b][c]"), std::string("a[b]"),
          std::string("a[=x]"), std::string("a[max:]"), std::string("a[max:1x]"), std::string("a[max:a-b]"),
          std::string("a[max:é]"), std::string("a["), std::string("a[[b]"), std::string("*[]x"),
          std::string("a[max:" + longField + "]"), thirtyThree}) {
        EXPECT_EQ(parseJSONPath(path), std::nullopt) << path;
    }
}

TEST(JSONPathTests, ParsesEachSegmentKind) {
    std::string stars = "*";
    // "*" plus 31 ".*" makes 32 segments, the most accepted, since 33 are refused above.
    for (int i = 1; i < 32; ++i) stars += ".*";
    const auto thirtyTwo = parseJSONPath(stars);
    ASSERT_TRUE(thirtyTwo);
    EXPECT_EQ(thirtyTwo->size(), 32u);

    // A 64-character max field, z and 63 underscores, is the longest accepted. substr(6, 64) skips
    // "a[max:".
    const std::string maxField = "a[max:" + std::string("z") + std::string(63, '_') + "]";
    // Names may hold spaces, "-" and "=", and a "*" beside other text is an ordinary key. Only the
    // first "=" in a bracket splits. A bracket with max and "=" is a Match, not MaxNumber. A "*"
    // before a bracket becomes the Match's name.
    struct Case {
        std::string path;
        std::vector<Segment> segments;
    } cases[] = {
        {"a[f=x=y]", {Match{"a", "f", "x=y"}}},
        {"a b.c-d=e", {Key{"a b"}, Key{"c-d=e"}}},
        {"a*.*", {Key{"a*"}, AnyValue{}}},
        {"a[].b[*].c[max:n_1].d[k=]", {Each{"a"}, EveryValue{"b"}, MaxNumber{"c", "n_1"}, Match{"d", "k", ""}}},
        {"*[x=1]", {Match{"*", "x", "1"}}},
        {"a[max=1]", {Match{"a", "max", "1"}}},
        {maxField, {MaxNumber{"a", std::string_view(maxField).substr(6, 64)}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseJSONPath(c.path), c.segments) << c.path;
    }
}

TEST(JSONPathTests, KeyOrderIsCanonicalCodePointOrder) {
    // "e" followed by a combining acute accent is é in NFC, which sorts after "f".
    EXPECT_EQ(find("*", "{\"e\\u0301\":1,\"f\":2}"), "2");
    // Keys sort by code point after canonical composition: Z (U+005A), f, à (U+00E0), then é
    // (U+00E9), which gives 3,2,4,1. Uppercase B sorts before a.
    EXPECT_EQ(find("list[*]", "{\"list\":{\"e\\u0301\":1,\"f\":2,\"Z\":3,\"\\u00e0\":4}}"), "[3,2,4,1]");
    EXPECT_EQ(find("*", R"({"b":1,"B":2,"a":3})"), "2");
}

TEST(JSONPathTests, KeysAndMatchedValuesCompareCanonically) {
    // Paths are written with é composed (U+00E9) or decomposed (e, U+0301); the
    // documents spell their texts with JSON escapes. U+212A KELVIN SIGN is
    // canonically K, U+212B ANGSTROM SIGN canonically Å (U+00C5).
    const char* composed = "\u00e9";
    const char* decomposed = "e\u0301";
    struct Case {
        std::string path;
        const char* json;
        const char* expected;
    } cases[] = {
        // Member lookup, in every segment that names a member.
        {composed, R"({"e\u0301":1})", "1"},
        {decomposed, R"({"\u00e9":1})", "1"},
        {"K", R"({"\u212a":1})", "1"},
        {"\u212a", R"({"K":1})", "1"},
        {std::string(composed) + "[]", R"({"e\u0301":[1,2]})", "[1,2]"},
        {std::string(composed) + "[*]", R"({"e\u0301":{"b":1}})", "[1]"},
        {"a[max:K].i", R"({"a":[{"\u212a":5,"i":1},{"K":3,"i":2}]})", "1"},
        {"a[" + std::string(composed) + "=1].i", R"({"a":[{"e\u0301":1,"i":1},{"e":1,"i":2}]})", "[1]"},
        // A key written as the path writes it wins; otherwise the first equivalent one.
        {composed, R"({"e\u0301":1,"\u00e9":2})", "2"},
        {decomposed, R"({"e\u0301":1,"\u00e9":2})", "1"},
        {"\u00c5", R"({"\u212b":1,"A\u030a":2})", "1"},
        // Matching a value.
        {"a[f=" + std::string(composed) + "].i", R"({"a":[{"f":"e\u0301","i":1},{"f":"\u00e9","i":2},{"f":"e","i":3}]})",
         "[1,2]"},
        {"a[f=" + std::string(decomposed) + "].i", R"({"a":[{"f":"\u00e9","i":1},{"f":"e\u0300","i":2}]})", "[1]"},
        {"a[f=K].i", R"({"a":[{"f":"\u212a","i":1},{"f":"k","i":2},{"f":"K","i":3}]})", "[1,3]"},
        {"a[f=\u212a].i", R"({"a":[{"f":"K","i":1},{"f":1,"i":2}]})", "[1]"},
        // No match stays no match: case counts, marks count, ASCII compares bytes.
        {"k", R"({"K":1,"\u212a":2})", "nothing"},
        {"e", R"({"\u00e9":1,"e\u0301":2})", "nothing"},
        {composed, R"({"e":1,"e\u0300":2,"\u00c9":3})", "nothing"},
        {"a[f=e].i", R"({"a":[{"f":"\u00e9","i":1},{"f":"e\u0301","i":2}]})", "[]"},
        {"a[f=" + std::string(composed) + "].i", R"({"a":[{"f":"e","i":1},{"f":"E\u0301","i":2}]})", "[]"},
        {"a[f=1].i", R"({"a":[{"f":"\u0661","i":1}]})", "[]"},
    };
    // A key spelled exactly as in the path beats an equivalent spelling. Otherwise the first
    // equivalent key in document order wins, as in the Å case. Equivalence never folds case or
    // drops marks, and U+0661 is not 1.
    for (const auto& c : cases) {
        EXPECT_EQ(find(c.path, c.json), c.expected) << c.path << " on " << c.json;
    }
}

TEST(JSONPathTests, PickingSegmentsPointIntoTheTree) {
    // Picking segments return pointers into root itself, so the checks compare addresses rather
    // than values.
    const JSONValue root = readJSON(R"({"a":{"b":[{"s":1},{"s":4}]},"c":[{"k":"x"}]})");
    const auto& inner = root.find("a")->find("b")->array();
    for (const auto& [path, expected] : std::initializer_list<std::pair<const char*, const JSONValue*>>{
             {"a.b.1", &inner[1]}, {"*.b.*", &inner[0]}, {"a.b", root.find("a")->find("b")},
             {"a.b[max:s]", &inner[1]}}) {
        const auto segments = parseJSONPath(path);
        ASSERT_TRUE(segments);
        const auto found = evaluateJSONPath(*segments, root);
        ASSERT_TRUE(found) << path;
        EXPECT_EQ(found->value(), expected) << path;
    }
    // A Match collects. Each collected item points at the matching array element in the tree.
    const auto segments = parseJSONPath("c[k=x]");
    const auto found = evaluateJSONPath(*segments, root);
    ASSERT_TRUE(found && found->isCollected());
    EXPECT_EQ(found->collected().at(0).value(), &root.find("c")->array()[0]);
}

}  // namespace
}  // namespace karvel
