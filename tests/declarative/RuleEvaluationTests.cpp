/*
 * Unit tests for the helpers behind declarative extraction: evaluating rules against JSON records,
 * turning numbers and scalars into text, list rules, placeholders in records paths, and the
 * homepage origin. They also cover extraction transforms with their size limits and the tracker
 * mapping of identifiers and latest chapters. The helpers below decode rules and transform lists
 * from JSON text, so each case is written as a short JSON string.
 */
#include <gtest/gtest.h>

#include "EngineSupport.h"
#include "declarative/ExtractionTransforms.h"
#include "declarative/RuleEvaluation.h"
#include "declarative/TrackerMapping.h"
#include "platform/JSONDecoding.h"

using namespace karvel;
using karvel::testing::decodeFrom;
using karvel::testing::jsonRecord;
using karvel::testing::parseFailed;
using karvel::testing::sourceErrorOf;

namespace {

using Strings = std::vector<std::string>;

// Decodes the rule from JSON text and evaluates it against the body as a record, with the given
// operation values available to valueName.
StructuredValue evaluate(std::string_view body, std::string_view rule, const OperationValues& values = {}) {
    return evaluateRule(jsonRecord(body), decodeFrom<ExtractionRule>(rule), values);
}

// Parses a JSON array into transforms and applies them in order to the value.
StructuredValue transform(StructuredValue value, std::string_view transforms) {
    auto parsed = readJSON(transforms);
    auto list = JSONField(parsed).list<ExtractionTransform>([](const JSONField& f) { return ExtractionTransform::fromJSON(f); });
    return applyTransforms(std::move(value), list);
}

// Returns the error text of a transform run that is expected to fail.
std::string transformFailure(StructuredValue value, std::string_view transforms) {
    return sourceErrorOf([&] { transform(std::move(value), transforms); });
}

}  // namespace

// Alternatives skip to the first one with usable text and trim it, so "spaced" gives "x". A list
// is skipped only when its first element is empty, so " " survives. With no match, defaultValue is
// used untrimmed, and without one the result is no value, even when a constant is present. Parts
// are trimmed and joined with missing ones dropped, so "Vol." and " 2 " give "Vol.2". A valueName
// set to "" gives "" and not the default. A constant wins over a path.
TEST(RuleEvaluation, BranchesInTheirFixedOrder) {
    const char* body = R"({"empty":"","spaced":" x ","list":["","y"],"space":[" ","z"],"v":"Vol.","n":" 2 "})";
    struct Case {
        std::string rule;
        StructuredValue expected;
    } cases[] = {
        {R"({"alternatives":[{"path":"missing"},{"path":"spaced"}]})", std::string("x")},
        {R"({"alternatives":[{"path":"list"},{"path":"spaced"}]})", std::string("x")},
        {R"({"alternatives":[{"path":"space"},{"path":"spaced"}]})", std::string(" ")},
        {R"({"alternatives":[{"path":"empty"}],"defaultValue":" d "})", std::string(" d ")},
        {R"({"alternatives":[{"path":"empty"}]})", std::monostate{}},
        {R"({"alternatives":[{"path":"missing"}],"constant":"c"})", std::monostate{}},
        {R"({"parts":[{"path":"v"},{"path":"n"},{"path":"missing"}],"valueName":"name"})", std::string("Vol.2")},
        {R"({"parts":[]})", std::string("")},
        {R"({"valueName":"name","defaultValue":"d"})", std::string("")},
        {R"({"valueName":"other","defaultValue":"d"})", std::string("d")},
        {R"({"valueName":"other"})", std::monostate{}},
        {R"({"constant":"c","path":"spaced"})", std::string("c")},
    };
    // Every case gets the value name = "" so the valueName cases can tell empty from absent.
    for (const auto& c : cases) EXPECT_EQ(evaluate(body, c.rule, {{"name", ""}}), c.expected) << c.rule;
}

// scalarText keeps a list's first element untrimmed and gives nothing for an empty list. fieldText
// fails on blank text only when the field is required; otherwise it returns "".
TEST(RuleEvaluation, TextsNumbersAndFields) {
    EXPECT_EQ(numberText(3.0), "3");
    EXPECT_EQ(numberText(-0.0), "0");
    EXPECT_EQ(numberText(2.5), "2.5");
    EXPECT_EQ(numberText(999999999999999), "999999999999999");
    EXPECT_EQ(numberText(1e15), "1e+15");
    EXPECT_EQ(scalarText(Strings{}), std::nullopt);
    EXPECT_EQ(scalarText(Strings{" a "}), " a ");
    EXPECT_EQ(scalarText(true), "true");

    auto record = jsonRecord(R"({"blank":"  "})");
    auto rule = decodeFrom<ExtractionRule>(R"({"path":"blank"})");
    EXPECT_EQ(sourceErrorOf([&] { fieldText(record, rule, {}, true); }), parseFailed("Required field is missing"));
    EXPECT_EQ(fieldText(record, rule, {}, false), "");
}

// A list rule trims each element and drops empty ones. Transforms such as split apply per element
// and are flattened, so "a,b" and "c" give a, b, c. No rule gives an empty list.
TEST(RuleEvaluation, ListRulesAndRecordsPaths) {
    auto record = jsonRecord(R"({"values":[" a ","","b "],"csv":["a,b","c"]})");
    EXPECT_EQ(evaluateListRule(record, decodeFrom<ExtractionRule>(R"({"path":"values"})"), {}), (Strings{"a", "b"}));
    EXPECT_EQ(evaluateListRule(record, decodeFrom<ExtractionRule>(
                                           R"({"path":"csv","transforms":[{"kind":"split","argument":","}]})"),
                               {}),
              (Strings{"a", "b", "c"}));
    EXPECT_EQ(evaluateListRule(record, std::nullopt, {}), Strings{});

    // Placeholder values may hold letters, digits, '-', ':' and '_'. A space, a slash, 129
    // characters or an unknown name fail with the name in the message. A stray brace or a name
    // starting with a digit is left as literal text.
    OperationValues values{{"id", "a-1:B_2"}, {"bad", "a b"}, {"slash", "a/b"}, {"long", std::string(129, 'a')}};
    EXPECT_EQ(expandRecordsPath("data}.x", values), "data}.x");
    EXPECT_EQ(expandRecordsPath("{id}.{id}", values), "a-1:B_2.a-1:B_2");
    EXPECT_EQ(expandRecordsPath("{1x}", values), "{1x}");
    for (const char* name : {"bad", "slash", "long", "missing"})
        EXPECT_EQ(sourceErrorOf([&] { expandRecordsPath(std::string("x.{") + name + "}", values); }),
                  parseFailed(std::string("Invalid records path value: ") + name));
}

TEST(RuleEvaluation, HomepageOrigin) {
    SourceManifest manifest;
    manifest.allowedDomains = {"Example.com"};
    struct Case {
        std::string homepage;
        std::optional<std::string> origin;
    } cases[] = {
        {"https://example.com/a?b#c", "https://example.com/"},
        {"https://www.example.com:8443/a", "https://www.example.com:8443/"},
        {"http://example.com/", std::nullopt},
        {"https:/a", std::nullopt},
        {"https://other.example/", std::nullopt},
    };
    for (const auto& c : cases) {
        manifest.homepageURL = *URL::parse(c.homepage);
        EXPECT_EQ(homepageOrigin(manifest), c.origin) << c.homepage;
    }
}

// Nine transforms are too many. first, join and split pass no value through but reject a boolean.
// prefix needs an argument before it looks at its input, yet it passes a boolean through
// unchanged. Numbers become numberText text. 256 commas split into 257 pieces and go over the
// limit, while 255 commas give 256 pieces and pass. A 1025-byte argument is too large. An empty
// replacement is allowed, but an empty argument is not.
TEST(ExtractionTransforms, KindsAndLimits) {
    std::string nine = "[";
    for (int i = 0; i < 9; ++i) nine += std::string(i ? "," : "") + R"({"kind":"trim"})";
    nine += "]";
    EXPECT_EQ(transformFailure(std::monostate{}, nine), parseFailed("Too many extraction transforms"));
    for (const char* kind : {"first", "join", "split"}) {
        std::string list = std::string(R"([{"kind":")") + kind + R"(","argument":","}])";
        EXPECT_EQ(transform(std::monostate{}, list), StructuredValue(std::monostate{})) << kind;
        EXPECT_NE(transformFailure(true, list), "") << kind;
    }
    EXPECT_EQ(transformFailure(true, R"([{"kind":"prefix"}])"), parseFailed("prefix requires argument"));
    EXPECT_EQ(transform(true, R"([{"kind":"prefix","argument":"x"}])"), StructuredValue(true));
    EXPECT_EQ(transform(3.0, R"([{"kind":"trim"}])"), StructuredValue(std::string("3")));
    EXPECT_EQ(transform(2.5, R"([{"kind":"suffix","argument":"px"}])"), StructuredValue(std::string("2.5px")));
    EXPECT_EQ(transform(std::string("a,b,"), R"([{"kind":"split","argument":","}])"),
              StructuredValue(Strings{"a", "b", ""}));
    EXPECT_EQ(transform(Strings{}, R"([{"kind":"first"},{"kind":"prefix","argument":"x"}])"),
              StructuredValue(std::monostate{}));
    EXPECT_EQ(transform(Strings{}, R"([{"kind":"join","argument":","}])"), StructuredValue(std::string("")));
    EXPECT_EQ(transformFailure(std::string("a"), R"([{"kind":"prefix","argument":")" + std::string(1025, 'x') + "\"}]"),
              parseFailed("Extraction transform argument is too large"));
    EXPECT_EQ(transformFailure(std::string(256, ','), R"([{"kind":"split","argument":","},{"kind":"first"}])"),
              parseFailed("Extraction transform result exceeds limit"));
    EXPECT_EQ(transform(std::string(255, ','), R"([{"kind":"split","argument":","},{"kind":"first"}])"),
              StructuredValue(std::string("")));
    EXPECT_EQ(transform(std::string("<b>x</b> &amp; y"), R"([{"kind":"stripHTML"}])"),
              StructuredValue(std::string("x & y")));
    EXPECT_EQ(transform(std::string("a-b-a"), R"([{"kind":"replaceLiteral","argument":"a","replacement":""}])"),
              StructuredValue(std::string("-b-")));
    EXPECT_EQ(transformFailure(std::string("a"), R"([{"kind":"replaceLiteral","argument":"","replacement":"x"}])"),
              parseFailed("replaceLiteral requires non-empty argument and replacement"));
}

// extractNumberText takes the first number, treats a comma as a decimal point and keeps one
// fraction, so "2.0.1" gives "2.0". It drops a leading minus and returns non-ASCII digits as
// written. mapValue trims and matches keys without regard to case, keeping unmatched text unless a
// replacement is set. mapAny maps the first list element that matches, and 7.0 gets the
// replacement. An empty mapping is an error.
TEST(ExtractionTransforms, NumbersAndMappings) {
    struct Case {
        std::string text;
        std::optional<std::string> number;
    } numbers[] = {{"Vol. 3, Ch. 7", "3"}, {"1,5", "1.5"}, {"version 2.0.1", "2.0"}, {"-7", "7"},
                   {"Ch. 12", "12"},       {"abc", std::nullopt}, {"١٢", "١٢"}};
    for (const auto& c : numbers) EXPECT_EQ(extractNumberText(c.text), c.number) << c.text;

    EXPECT_EQ(transform(std::string(" ONGOING "), R"([{"kind":"mapValue","mapping":{"ongoing":"Ongoing"}}])"),
              StructuredValue(std::string("Ongoing")));
    EXPECT_EQ(transform(std::string("ongoing"), R"([{"kind":"mapValue","mapping":{"Ongoing":"O"}}])"),
              StructuredValue(std::string("O")));
    EXPECT_EQ(transform(std::string("x"), R"([{"kind":"mapValue","mapping":{"a":"b"}}])"),
              StructuredValue(std::string("x")));
    EXPECT_EQ(transform(std::string("x"), R"([{"kind":"mapValue","mapping":{"a":"b"},"replacement":"r"}])"),
              StructuredValue(std::string("r")));
    EXPECT_EQ(transform(Strings{"x", "A"}, R"([{"kind":"mapAny","mapping":{"a":"b"}}])"),
              StructuredValue(std::string("b")));
    EXPECT_EQ(transform(Strings{"x"}, R"([{"kind":"mapAny","mapping":{"a":"b"}}])"), StructuredValue(std::monostate{}));
    EXPECT_EQ(transform(7.0, R"([{"kind":"mapAny","mapping":{"7":"b"},"replacement":"r"}])"),
              StructuredValue(std::string("r")));
    EXPECT_EQ(transformFailure(std::string("x"), R"([{"kind":"mapValue","mapping":{}}])"),
              parseFailed("mapValue requires a mapping"));
}

// Tracker IDs accept trimmed digit strings and whole numbers; "21a", 21.5 and "" give no entry.
TEST(TrackerMapping, IdentifiersAndLatestChapter) {
    auto mapping = decodeFrom<MangaMapping>(R"({"id":{},"title":{},"aniListID":{"path":"a"},
        "myAnimeListID":{"path":"m"}})");
    struct Case {
        std::string body;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {R"({"a":" 21 ","m":21})", {{"anilist", "21"}, {"myanimelist", "21"}}},
        {R"({"a":"21a","m":21.5})", {}},
        {R"({"a":""})", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(mapTrackerIDs(jsonRecord(c.body), mapping, {}), c.expected) << c.body;

    struct NumberCase {
        std::string text;
        std::optional<double> number;
    } chapterNumbers[] = {{"Chapter 12.5", 12.5}, {"12,5", 12.5}, {"Ch. 7", 0.7}, {"Vol. 2 Ch. 15", std::nullopt},
                          {"none", std::nullopt}};
    for (const auto& c : chapterNumbers) EXPECT_EQ(parseChapterNumber(c.text), c.number) << c.text;

    auto latest = decodeFrom<MangaMapping>(R"({"id":{},"title":{},"latestChapterTitle":{"path":"t"},
        "latestChapterNumber":{"path":"n"},"latestChapterDate":{"path":"d"}})");
    // A blank title gives no title, while the number 7 is kept. Without latestChapterDateFormat
    // the date is not parsed.
    auto chapter = mapLatestChapter(jsonRecord(R"({"t":"  ","n":7,"d":"2024-05-06T07:08:09Z"})"), latest, {});
    ASSERT_TRUE(chapter);
    EXPECT_FALSE(chapter->title);
    EXPECT_EQ(chapter->number, 7.0);
    EXPECT_FALSE(chapter->publishedAt);  // no date rule, no date

    auto onlyDate = decodeFrom<MangaMapping>(R"({"id":{},"title":{},"latestChapterDate":{"path":"d"}})");
    // A date alone does not make a latest chapter.
    EXPECT_FALSE(mapLatestChapter(jsonRecord(R"({"d":"2024-05-06T07:08:09Z"})"), onlyDate, {}));
    auto dated = decodeFrom<MangaMapping>(R"({"id":{},"title":{},"latestChapterDate":{"path":"d"},
        "latestChapterDateFormat":{"formats":["iso8601"]}})");
    auto withDate = mapLatestChapter(jsonRecord(R"({"d":"2024-05-06T07:08:09Z"})"), dated, {});
    ASSERT_TRUE(withDate);
    // With the iso8601 format the date parses to 1714979289 seconds since 1970.
    EXPECT_EQ(withDate->publishedAt->secondsSince1970, 1714979289);
}
