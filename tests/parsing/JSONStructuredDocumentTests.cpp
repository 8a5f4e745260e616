/*
 * Tests how JSON bodies parsed by AppOwnedDocumentParser with default limits behave as a
 * StructuredDocument: which records a path selects, what value or values an ExtractionRule draws
 * from a record, and how failures read. parseJSON builds a fresh parser for each body.
 * recordValues reads each selected record whole through an empty rule. failure turns a thrown
 * SourceError into its description, so a case can compare the message as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "contract/SourceError.h"
#include "parsing/AppOwnedDocumentParser.h"

namespace karvel {
namespace {

StructuredDocument parseJSON(std::string_view body) {
    return AppOwnedDocumentParser(DocumentParserLimits{}).parse(body, DocumentFormat::json);
}

using Strings = std::vector<std::string>;
// The empty alternative of StructuredValue, which value() yields when the path finds an object, a
// null or nothing convertible.
const StructuredValue null = std::monostate{};
StructuredValue text(std::string value) { return value; }

/// Each record's whole value, as a StructuredValue.
std::vector<StructuredValue> recordValues(const StructuredDocument& document, std::string_view path) {
    std::vector<StructuredValue> values;
    for (const auto& record : document.records(path)) values.push_back(record.value({}));
    return values;
}

// Only SourceError is caught; any other exception escapes and fails the test. The "(succeeded)"
// marker makes a call that did not throw show up as a readable mismatch.
std::string failure(auto&& operation) {
    try {
        operation();
    } catch (const SourceError& error) {
        return error.description();
    }
    return "(succeeded)";
}

TEST(JSONStructuredDocumentTests, RecordsFlattenOneLevel) {
    // Flattening applies when every element is an array: [[1,2],[3]] gives records 1, 2, 3. In
    // [[1],2] one element is not an array, so both elements stay records and [1] reads as a text
    // list.
    EXPECT_EQ(recordValues(parseJSON("[[1,2],[3]]"), ""), (std::vector<StructuredValue>{1.0, 2.0, 3.0}));
    EXPECT_EQ(recordValues(parseJSON("[[1],2]"), ""), (std::vector<StructuredValue>{Strings{"1"}, 2.0}));
    EXPECT_EQ(recordValues(parseJSON("[]"), ""), std::vector<StructuredValue>{});
    EXPECT_EQ(recordValues(parseJSON("[[],[]]"), ""), std::vector<StructuredValue>{});
    // A path through objects selects that array's elements; the object element {"id":1} reads
    // whole as null.
    EXPECT_EQ(recordValues(parseJSON(R"({"d":{"items":["a",{"id":1}]}})"), "d.items"),
              (std::vector<StructuredValue>{text("a"), null}));
    const auto chapters = parseJSON(R"({"c":[{"l":"en","id":1},{"l":"fr","id":2},{"l":"en","id":3}]})");
    // The filter keeps elements whose l equals en, so ids 1 and 3; a filter matching nothing gives
    // an empty list, not an error.
    EXPECT_EQ(recordValues(chapters, "c[l=en].id"), (std::vector<StructuredValue>{1.0, 3.0}));
    EXPECT_EQ(recordValues(chapters, "c[l=de].id"), std::vector<StructuredValue>{});
    const auto nested = parseJSON(R"({"a":[{"b":[{"c":[1,2]},{"c":[3]}]},{"b":[{"c":[4]}]}]})");
    // Two outer elements hold b arrays of two and one element, giving three c arrays, each one
    // record read as a list of number texts.
    EXPECT_EQ(recordValues(nested, "a[*].b[*].c[]"),
              (std::vector<StructuredValue>{Strings{"1", "2"}, Strings{"3"}, Strings{"4"}}));
    EXPECT_EQ(recordValues(nested, "a[*].b[*]"), (std::vector<StructuredValue>{null, null, null}));

    const auto records = nested.records("a[*].b[*].c[]");
    ASSERT_EQ(records.size(), 3u);
    // Within a record, the path "1" indexes the array [1,2] and finds its second element.
    EXPECT_EQ(records[0].value({.path = "1"}), StructuredValue(2.0));
}

TEST(JSONStructuredDocumentTests, MissingPathsFail) {
    const auto document = parseJSON(R"({"a":{"b":1},"n":null})");
    struct Case {
        std::function<void()> operation;
        std::string expected;
    } cases[] = {
        {[&] { document.records(""); }, "JSON collection path not found: "},
        {[&] { document.records("a"); }, "JSON collection path not found: a"},
        {[&] { document.records("a..b"); }, "JSON collection path not found: a..b"},
        {[&] { document.records("x"); }, "JSON collection path not found: x"},
        {[&] { document.record("x"); }, "JSON object path not found: x"},
        {[&] { document.record("a["); }, "JSON object path not found: a["},
    };
    for (const auto& c : cases) {
        // Every message arrives wrapped in the same parseFailed form, with the path echoed as
        // given, including the empty one.
        EXPECT_EQ(failure(c.operation), "parseFailed(details: Optional(\"" + c.expected + "\"))");
    }
    // Calling record() with no argument and record("") both select the root object.
    EXPECT_EQ(document.record().value({.path = "a.b"}), StructuredValue(1.0));
    EXPECT_EQ(document.record("").value({.path = "a.b"}), StructuredValue(1.0));
    EXPECT_EQ(document.record("a").value({.path = "b"}), StructuredValue(1.0));
    // A present null yields null; the default value is not used for it.
    EXPECT_EQ(document.record("n").value({.defaultValue = "d"}), null);
    // The object path "l[*]" selects the list itself here, so the value path "1.k" indexes its
    // second element and yields 2.0.
    EXPECT_EQ(parseJSON(R"({"l":[{"k":1},{"k":2}]})").record("l[*]").value({.path = "1.k"}), StructuredValue(2.0));
}

TEST(JSONStructuredDocumentTests, ValueConvertsWhatThePathFinds) {
    // Reading an array as a value keeps numbers and strings as texts and drops booleans, nulls,
    // objects and nested arrays. Numbers print without a trailing .0 (-4.0 gives "-4") and large
    // ones in exponent form (1e20 gives "1e+20"). The default applies only to a missing or
    // malformed path, never to a present null or empty string. A constant wins over the path, and
    // an attribute changes nothing for JSON.
    const auto record = parseJSON(
        R"({"mixed":[1,2.5,true,"a",null,{},[3],-4.0,1e20,1e300],"texts":["a","b"],"empty":[],"t":true,)"
        R"("n":3,"o":{},"z":null,"s":"","big":[9223372036854775807,-9223372036854775808]})")
                            .record();
    struct Case {
        ExtractionRule rule;
        StructuredValue expected;
    } cases[] = {
        {{.path = "mixed"}, Strings{"1", "2.5", "a", "-4", "1e+20", "1e+300"}},
        {{.path = "texts"}, Strings{"a", "b"}},
        {{.path = "empty"}, Strings{}},
        {{.path = "t"}, true},
        {{.path = "n"}, 3.0},
        {{.path = "o"}, null},
        {{.path = "z", .defaultValue = "d"}, null},
        {{.path = "s", .defaultValue = "d"}, text("")},
        {{.path = "missing"}, null},
        {{.path = "missing", .defaultValue = "d"}, text("d")},
        {{.path = "a..b", .defaultValue = "d"}, text("d")},
        {{.path = "n", .constant = "c"}, text("c")},
        {{.path = "n", .attribute = "href"}, 3.0},
        // Every JSON number is a double: 2^63 - 1 reads as 2^63, outside signed 64 bits.
        {{.path = "big"}, Strings{"9223372036854775808", "-9223372036854775808"}},
        {{.path = "mixed[*]"}, Strings{"1", "2.5", "a", "-4", "1e+20", "1e+300"}},
    };
    for (const auto& c : cases) {
        // Every case sets path, so the dereference is valid; streaming it names the failing case.
        EXPECT_EQ(record.value(c.rule), c.expected) << *c.rule.path;
    }
}

// The values list wraps a scalar in a one-element list (7 gives [7.0]), and an array gives one
// entry per element, with numbers as texts and booleans dropped. A present null or an empty array
// gives an empty list even with a default. Only a missing path falls back to [default].
TEST(JSONStructuredDocumentTests, ValuesListWhatThePathFinds) {
    const auto record = parseJSON(R"({"z":null,"texts":["a","b"],"n":7,"mixed":[1,true,"x"],"empty":[]})").record();
    struct Case {
        ExtractionRule rule;
        std::vector<StructuredValue> expected;
    } cases[] = {
        {{.path = "z", .defaultValue = "d"}, {}},
        {{.path = "texts"}, {text("a"), text("b")}},
        {{.path = "n"}, {7.0}},
        {{.path = "mixed"}, {text("1"), text("x")}},
        {{.path = "empty", .defaultValue = "d"}, {}},
        {{.path = "missing", .defaultValue = "d"}, {text("d")}},
        {{.path = "missing"}, {}},
        {{.path = "n", .constant = "c"}, {text("c")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(record.values(c.rule), c.expected) << *c.rule.path;
    }
}

TEST(JSONStructuredDocumentTests, ContainsPath) {
    const auto document = parseJSON(R"({"a":{"b":null},"l":[]})");
    EXPECT_TRUE(document.containsPath(""));
    // A trailing dot names no member, while a present null at a.b counts as present.
    EXPECT_FALSE(document.containsPath("a."));
    EXPECT_TRUE(document.containsPath("a.b"));
    EXPECT_FALSE(document.containsPath("a.c"));
    // An empty list still matches l[], but l.0 finds nothing in it.
    EXPECT_TRUE(document.containsPath("l[]"));
    EXPECT_FALSE(document.containsPath("l.0"));
}

// The records are copied out of a document that is destroyed at the end of the inner block, and
// they stay readable afterwards.
TEST(JSONStructuredDocumentTests, RecordsOutliveTheirDocument) {
    std::vector<StructuredRecord> records;
    {
        const auto document = parseJSON(R"({"items":[{"t":"one"},{"t":"two"}]})");
        records = document.records("items");
    }
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].value({.path = "t"}), text("two"));
}

}  // namespace
}  // namespace karvel
