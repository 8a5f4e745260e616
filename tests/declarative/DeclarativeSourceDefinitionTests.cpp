/*
 * Tests decoding and re-encoding of declarative source definitions. A minimal document holding the
 * four required operations is decoded, written back with toJSON and decoded again. Variants of it
 * are built by replacing or removing one top-level member and writing the result back to text, so
 * every variant goes through the same parse-and-decode path. Expected failures are caught as Error
 * and compared by description, which names the dotted path to the faulty member. Record types are
 * also decoded on their own through a template helper to check defaults, nulls, presence of
 * optional lists and order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "declarative/DeclarativeSourceDefinition.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

using namespace karvel;

namespace {

// Holds the search, manga, chapters and pages operations with only their required members. It also
// holds "unknownKey", which the first test expects to be dropped by decoding rather than rejected
// or written back out.
const char* const minimalDocument = R"({
  "schemaVersion": 1,
  "search": {"endpoint": {"url": "https://a.example/s?q={query}"}, "format": "json", "records": "items",
             "manga": {"id": {"path": "id"}, "title": {"path": "title"}}},
  "manga": {"endpoint": {"url": "https://a.example/m/{id}"}, "format": "json",
            "manga": {"id": {"path": "id"}, "title": {"path": "title"}}},
  "chapters": {"endpoint": {"url": "https://a.example/c/{mangaID}"}, "format": "json", "records": "items",
               "chapter": {"id": {"path": "id"}, "language": {"constant": "en"}}},
  "pages": {"endpoint": {"url": "https://a.example/p/{chapterID}"}, "format": "json", "records": "items",
            "page": {"imageURL": {"path": "url"}}},
  "unknownKey": true
})";

JSONValue parse(std::string_view text) { return readJSON(text); }

// Lets any decoding Error propagate; tests that expect a failure go through failure() instead.
DeclarativeSourceDefinition decode(std::string_view text) {
    auto value = parse(text);
    return DeclarativeSourceDefinition::fromJSON(JSONField(value));
}

// The minimal document with one member replaced (or removed when `replacement` is empty).
std::string withMember(std::string_view key, std::string_view replacement) {
    auto value = parse(minimalDocument);
    JSONValue::Object members;
    // Keys are compared exactly and the surviving members keep their order, so a replaced member
    // moves to the end. A key that is absent from the document, such as "filters", is simply
    // added.
    for (const auto& member : value.object())
        if (member.first != key) members.push_back(member);
    if (!replacement.empty()) members.emplace_back(std::string(key), parse(replacement));
    return writeJSON(JSONValue::object(std::move(members)), {});
}

// Returns "" when decoding succeeds, so a document that unexpectedly decodes shows up as a message
// mismatch rather than a crash. Only Error is caught; any other exception still fails the test.
std::string failure(std::string_view text) {
    try {
        decode(text);
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

// Decodes any type with a static fromJSON taking a JSONField, so a single record can be tested
// without a whole definition; error paths then start at that record's own members.
template <class T>
T decodeRecord(std::string_view text) {
    auto value = parse(text);
    return T::fromJSON(JSONField(value));
}

}  // namespace

// Every absent optional decodes as empty or false and is left out of toJSON entirely, where find
// returns nullptr. The encoding must decode back to an equal definition.
TEST(DeclarativeSourceDefinition, MinimalDocumentDecodesWithEveryOptionalAbsent) {
    auto definition = decode(minimalDocument);
    EXPECT_EQ(definition.schemaVersion, 1);
    EXPECT_FALSE(definition.latest || definition.updates || definition.updatesRequireLatest ||
                 definition.updatesSortByChapterDate || definition.filters || definition.collections);
    auto encoded = definition.toJSON();
    for (const char* key : {"latest", "updates", "updatesRequireLatest", "updatesSortByChapterDate", "filters",
                            "collections", "unknownKey"})
        EXPECT_EQ(encoded.find(key), nullptr) << key;
    EXPECT_EQ(DeclarativeSourceDefinition::fromJSON(JSONField(encoded)), definition);
    // schemaVersion takes any integer, and a number with no fractional part such as 2.0 decodes as
    // 2.
    EXPECT_EQ(decode(withMember("schemaVersion", "9")).schemaVersion, 9);
    EXPECT_EQ(decode(withMember("schemaVersion", "2.0")).schemaVersion, 2);
    // An explicit null for an optional flag decodes exactly like its absence, so the result still
    // equals the minimal definition.
    EXPECT_EQ(decode(withMember("updatesRequireLatest", "null")), definition);
}

// Each case breaks one member. Endpoints and rules are written as {}, which decode on their own,
// so only the targeted member fails. Paths join object members with "." and array elements with
// "[index]", as in manga.preflight[0].extract. The 2.5 case shows that a fractional number reports
// a fit error rather than a type error.
TEST(DeclarativeSourceDefinition, DecodingFailuresNameTheirPath) {
    struct Case {
        std::string document;
        std::string expected;
    } cases[] = {
        {withMember("schemaVersion", "\"1\""), "JSON decoding failed at schemaVersion: expected integer, found string"},
        {withMember("schemaVersion", "2.5"),
         "JSON decoding failed at schemaVersion: Parsed JSON number <2.5> does not fit in Int."},
        {withMember("pages", ""), "JSON decoding failed at pages: missing key"},
        {withMember("chapters", R"({"endpoint":{},"format":"json","chapter":{"id":{},"language":{}}})"),
         "JSON decoding failed at chapters.records: missing key"},
        {withMember("chapters", R"({"endpoint":{},"format":"json","records":"x","chapter":{"id":{}}})"),
         "JSON decoding failed at chapters.chapter.language: missing key"},
        {withMember("search", R"({"endpoint":{"method":"post"},"format":"json","records":"x",
                                  "manga":{"id":{},"title":{}}})"),
         "JSON decoding failed at search.endpoint.method: unknown value \"post\""},
        {withMember("search", R"({"endpoint":{"timeout":"12"},"format":"json","records":"x",
                                  "manga":{"id":{},"title":{}}})"),
         "JSON decoding failed at search.endpoint.timeout: expected number, found string"},
        {withMember("pages", R"({"endpoint":{},"format":"json","records":"x","page":{"imageURL":{}},
                                 "scriptFallback":{"records":"a","imageURL":{}}})"),
         "JSON decoding failed at pages.scriptFallback.marker: missing key"},
        {withMember("manga", R"({"endpoint":{},"format":"xml","manga":{"id":{},"title":{}}})"),
         "JSON decoding failed at manga.format: unknown value \"xml\""},
        {withMember("manga", R"({"endpoint":{},"format":"json","manga":{"id":{},"title":{}},
                                 "preflight":[{"id":"s","endpoint":{},"format":"json"}]})"),
         "JSON decoding failed at manga.preflight[0].extract: missing key"},
    };
    // Printing the document on mismatch identifies which case failed.
    for (const auto& c : cases) EXPECT_EQ(failure(c.document), c.expected) << c.document;
}

// An empty list that is present is kept as an engaged empty optional. It compares unequal to an
// absent one and is written back as "filters" : [].
TEST(DeclarativeSourceDefinition, ListsKeepPresenceAndOrder) {
    auto base = decode(minimalDocument);
    auto withFilters = decode(withMember("filters", "[]"));
    ASSERT_TRUE(withFilters.filters);
    EXPECT_TRUE(withFilters.filters->empty());
    EXPECT_NE(withFilters, base);
    EXPECT_NE(writePrettyJSON(withFilters.toJSON()).find("\"filters\" : []"), std::string::npos);

    auto ab = decode(withMember("collections", R"([{"id":"a","title":"A"},{"id":"b","title":"B"}])"));
    auto ba = decode(withMember("collections", R"([{"id":"b","title":"B"},{"id":"a","title":"A"}])"));
    // Collections are compared in order, so the same two entries in swapped order give unequal
    // definitions.
    EXPECT_NE(ab, ba);
    // sortedKeys makes the written key order independent of insertion, so the expected text is
    // fixed.
    EXPECT_EQ(writeJSON(ab.collections->front().toJSON(), {.sortedKeys = true}), R"({"id":"a","title":"A"})");

    auto document = parse(minimalDocument);
    // latest accepts the same shape as search, and decoded from identical JSON the two compare
    // equal.
    auto sameSearch = decode(withMember("latest", writeJSON(*document.find("search"), {})));
    EXPECT_EQ(sameSearch.latest, sameSearch.search);
}

TEST(EndpointTemplate, DefaultsAndTheirEncoding) {
    auto empty = decodeRecord<EndpointTemplate>("{}");
    // Defaulted members are written even when they were never given. The expected text shows keys
    // in alphabetical order with " : " separators. The added "\n" supplies the trailing newline
    // that writePrettyJSON leaves off.
    EXPECT_EQ(writePrettyJSON(empty.toJSON()) + "\n",
              "{\n  \"headers\" : {},\n  \"method\" : \"GET\",\n  \"query\" : {},\n  \"timeout\" : 30,\n"
              "  \"url\" : \"\"\n}\n");
    // A null for a defaulted member yields the default, while a null form stays absent and is not
    // written. Headers are a map, so their member order does not affect equality, as the next
    // checks show.
    auto nulls = decodeRecord<EndpointTemplate>(
        R"({"method":null,"timeout":null,"query":null,"form":null,"headers":{"b":"2","a":"1"}})");
    EXPECT_EQ(nulls.method, HTTPMethod::get);
    EXPECT_EQ(nulls.timeout, 30);
    EXPECT_TRUE(nulls.query.empty());
    EXPECT_FALSE(nulls.form);
    EXPECT_EQ(nulls.toJSON().find("form"), nullptr);
    EXPECT_EQ(nulls, decodeRecord<EndpointTemplate>(R"({"headers":{"a":"1","b":"2"}})"));
    // The timeout keeps its fractional part.
    EXPECT_EQ(decodeRecord<EndpointTemplate>(R"({"timeout":12.5})").timeout, 12.5);

    // queryItems is an ordered list that allows repeated names. Swapping the two values for "g"
    // makes the templates unequal, unlike reordering headers.
    auto items = decodeRecord<EndpointTemplate>(
        R"({"queryItems":[{"name":"g","value":"1"},{"name":"g","value":"2"}]})");
    ASSERT_EQ(items.queryItems->size(), 2u);
    EXPECT_EQ((*items.queryItems)[1].value, "2");
    auto swapped = decodeRecord<EndpointTemplate>(
        R"({"queryItems":[{"name":"g","value":"2"},{"name":"g","value":"1"}]})");
    EXPECT_NE(items, swapped);
}

TEST(OperationDefinitions, DefaultsAndOptionalPieces) {
    // A request step may omit record, and an empty extract object decodes to an empty map.
    auto step = decodeRecord<RequestStepDefinition>(R"({"id":"s","endpoint":{},"format":"html","extract":{}})");
    EXPECT_FALSE(step.record);
    EXPECT_TRUE(step.extract.empty());

    // A null preserveInputID decodes as false and is still written as false, since it is a plain
    // flag rather than an optional.
    auto manga = decodeRecord<MangaOperationDefinition>(
        R"({"endpoint":{},"format":"json","manga":{"id":{},"title":{}},"preserveInputID":null})");
    EXPECT_FALSE(manga.preserveInputID);
    EXPECT_FALSE(manga.record);
    EXPECT_NE(writePrettyJSON(manga.toJSON()).find("\"preserveInputID\" : false"), std::string::npos);

    // A search operation may give browseRecords without a browseEndpoint, and a pageSize of 0 is
    // accepted as is.
    auto search = decodeRecord<SearchOperationDefinition>(
        R"({"endpoint":{},"format":"html","records":"li","manga":{"id":{},"title":{}},
            "browseRecords":"div","pageSize":0})");
    EXPECT_FALSE(search.browseEndpoint);
    EXPECT_EQ(search.browseRecords, "div");
    EXPECT_EQ(search.pageSize, 0);

    auto mapping = decodeRecord<MangaMapping>(R"({"id":{"path":"id"},"title":{"path":"t"}})");
    // Only id and title are written when no optional rule is set.
    EXPECT_EQ(writeJSON(mapping.toJSON(), {.sortedKeys = true}), R"({"id":{"path":"id"},"title":{"path":"t"}})");
    auto withDescription = mapping;
    // Presence counts even for a default-constructed rule: adding an empty description makes the
    // mappings unequal.
    withDescription.description = ExtractionRule{};
    EXPECT_NE(mapping, withDescription);

    // An empty formats list is accepted, and a null locale leaves it absent.
    auto rule = decodeRecord<DateParsingRule>(R"({"formats":[],"locale":null})");
    EXPECT_TRUE(rule.formats.empty());
    EXPECT_FALSE(rule.locale);
}

TEST(OperationDefinitions, LargeMapsDecodeInLinearTime) {
    // A definition of a few megabytes holds hundreds of thousands of map entries;
    // looking each one up again by key would take minutes here, which the
    // per-test timeout catches. The decoding speed itself is in the benchmarks.
    const std::size_t entries = 300000;
    std::string members;
    // Builds "k0":{},"k1":{},... with a comma before every entry but the first, giving 300000
    // distinct keys.
    for (std::size_t i = 0; i < entries; ++i) members += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":{}";
    auto step = decodeRecord<RequestStepDefinition>(R"({"id":"s","endpoint":{},"format":"json","extract":{)" +
                                                    members + "}}");
    EXPECT_EQ(step.extract.size(), entries);
    std::string texts;
    // Same keys with string values "v", the shape headers require.
    for (std::size_t i = 0; i < entries; ++i) texts += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":\"v\"";
    auto endpoint = decodeRecord<EndpointTemplate>(R"({"headers":{)" + texts + "}}");
    EXPECT_EQ(endpoint.headers.size(), entries);

    // A fault among many entries still names its path.
    struct Case {
        std::string document;
        std::string expected;
    } cases[] = {
        {R"({"id":"s","endpoint":{},"format":"json","extract":{)" + members + R"(,"bad":{"path":1}}})",
         "JSON decoding failed at extract.bad.path: expected string, found number"},
        {R"({"id":"s","endpoint":{"headers":{)" + texts + R"(,"bad":2}},"format":"json","extract":{}})",
         "JSON decoding failed at endpoint.headers.bad: expected string, found number"},
    };
    for (const auto& c : cases) {
        std::string description;
        try {
            decodeRecord<RequestStepDefinition>(c.document);
        } catch (const Error& error) {
            description = error.description();
        }
        EXPECT_EQ(description, c.expected);
    }
}
