/*
 * Tests how declared collections run as search, browse or latest requests. collectionsDefinition
 * builds a definition with search and browse endpoints, two filters and four collections, adding a
 * latest feed on request. The cases then check which endpoint each collection id reaches, with
 * what query and filter values, and which page.
 */
#include <gtest/gtest.h>

#include <string>

#include "declarative/CollectionOperation.h"
#include "declarative/DeclarativeSourceTesting.h"
#include "declarative/EngineSupport.h"

using namespace karvel;
using namespace karvel::testing;

namespace {

JSONValue collectionsDefinition(bool withLatest) {
    auto definition = baseDefinition();
    setJSON(definition, "search.endpoint",
            R"({"url": "https://example.com/search", "query": {"q": "{query}", "genre": "{filter_genre}"}})");
    setJSON(definition, "search.browseEndpoint", R"({"url": "https://example.com/browse/{page}"})");
    if (withLatest)
        setJSON(definition, "latest", R"({"endpoint": {"url": "https://example.com/latest/{page}"}, "format": "json",
            "records": "items", "manga": {"id": {"path": "id"}, "title": {"path": "id"}}})");
    setJSON(definition, "filters", R"([{"id": "genre", "title": "Genre", "kind": "text", "defaultValue": "all"},
        {"id": "adult", "title": "Adult", "kind": "toggle", "options": [{"value": "1", "title": "On"}], "isHidden": true}])");
    std::string collections = R"([
        {"id": "action", "title": "Action", "query": "x", "filters": {"order": "new", "genre": "action"}},
        {"id": "new", "title": "New", "usesLatest": %s},
        {"id": "all", "title": "All"},
        {"id": "plain", "title": "Plain", "usesLatest": false, "query": "z"}])";
    // A collection may ask for the latest feed only when the definition has one.
    collections.replace(collections.find("%s"), 2, withLatest ? "true" : "null");
    setJSON(definition, "collections", collections);
    return definition;
}

}  // namespace

// Listing collections and filters reads only the definition and makes no request, and the hidden
// flag is carried through; a definition without collections lists none, and an unknown or
// differently cased id is unsupported.
TEST(CollectionOperation, ListsCollectionsAndFiltersAsDeclared) {
    SourceUnderTest source(collectionsDefinition(true));
    auto collections = source->collections();
    ASSERT_EQ(collections.size(), 4u);
    EXPECT_EQ(collections[1].id, "new");
    EXPECT_EQ(collections[1].title, "New");
    auto filters = source->availableFilters();
    ASSERT_EQ(filters.size(), 2u);
    EXPECT_EQ(filters[0].id, "genre");
    EXPECT_TRUE(filters[1].isHidden);
    EXPECT_TRUE(source.network->requests.empty());

    SourceUnderTest none(baseDefinition());
    EXPECT_TRUE(none->collections().empty());
    EXPECT_TRUE(none->availableFilters().empty());
    EXPECT_EQ(errorOf([&] { none->collection("action", 1); }), "unsupportedOperation");
    EXPECT_EQ(errorOf([&] { source->collection("Action", 1); }), "unsupportedOperation");
}

// A collection with a query or filters runs search, with unset filters taking their default such
// as genre=all; usesLatest reaches the latest feed when one exists and browse otherwise, as does a
// collection with neither.
TEST(CollectionOperation, RunsTheSearchOrLatestOperation) {
    struct Case {
        bool withLatest;
        std::string id;
        std::string expectedKey;
    } cases[] = {
        {true, "action", "https://example.com/search?genre=action&q=x"},
        {true, "new", "https://example.com/latest/2"},
        {false, "new", "https://example.com/browse/2"},
        {true, "all", "https://example.com/browse/2"},
        {true, "plain", "https://example.com/search?genre=all&q=z"},
    };
    for (const auto& c : cases) {
        SourceUnderTest source(collectionsDefinition(c.withLatest));
        source.network->answering = [](const RequestDescriptor&) {
            return FakeAnswer{R"({"items": [{"id": "1", "title": "T"}]})", {}, {}};
        };
        auto page = source->collection(c.id, 2);
        EXPECT_EQ(source.network->keys(), std::vector<std::string>{c.expectedKey}) << c.id;
        // The returned page echoes the requested page number.
        EXPECT_EQ(page.page, 2);
        EXPECT_EQ(page.items.size(), 1u);
    }
}

// Preset filters come out in the map's byte order of identifiers, so the uppercase Zed sorts
// before genre; a collection without presets gives an empty list.
TEST(CollectionOperation, PresetFiltersInIdentifierOrder) {
    CollectionDefinition collection{"c", "C", std::map<std::string, std::string>{{"order", "new"}, {"genre", "x"},
                                                                               {"Zed", "1"}}, std::nullopt, std::nullopt};
    auto filters = collectionFilters(collection);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters[0].id, "Zed");
    EXPECT_EQ(filters[1].id, "genre");
    EXPECT_EQ(filters[2].id, "order");
    EXPECT_TRUE(collectionFilters(CollectionDefinition{"c", "C", std::nullopt, std::nullopt, std::nullopt}).empty());
}
