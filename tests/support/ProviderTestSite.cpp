#include "support/ProviderTestSite.h"

#include "networking/QueryComponent.h"
#include "platform/JSONValue.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel::testing::providertest {

namespace {

// The query text exactly as the gate encodes it.
std::string queryComponent(std::string_view text) {
    // Appends into an empty string, so the result holds only the encoded form of text.
    std::string out;
    appendQueryComponent(out, text);
    return out;
}

// List entries and manga details share this {"id", "title"} shape, so changing it changes every
// body that carries an item.
JSONValue itemJSON(const Item& item) {
    JSONValue object = JSONValue::emptyObject();
    object.set("id", JSONValue(item.id));
    object.set("title", JSONValue(item.title));
    return object;
}

}  // namespace

std::string manifestPath() { return fixturePath("live/manifest.json"); }
std::string definitionPath() { return fixturePath("live/definition.json"); }
std::string browseDefinitionPath() { return fixturePath("live/definition-browse.json"); }
std::string feedsDefinitionPath() { return fixturePath("live/definition-feeds.json"); }

std::string url(std::string_view path) { return "https://provider.test" + std::string(path); }

// The page comes before q, and the query goes through the same encoder the gate uses, so a
// scripted address matches the request byte for byte; for example, page 2 of a query gives
// /search?page=2&q= followed by the encoded text.
std::string searchURL(std::string_view query, int page) {
    return url("/search?page=" + std::to_string(page) + "&q=" + queryComponent(query));
}

std::string latestURL(int page) { return url("/latest?page=" + std::to_string(page)); }
std::string updatesURL(int page) { return url("/updates?page=" + std::to_string(page)); }

std::string listBody(const std::vector<Item>& items, bool next) {
    JSONValue list = JSONValue::emptyArray();
    for (const Item& item : items) list.push(itemJSON(item));
    JSONValue body = JSONValue::emptyObject();
    body.set("items", std::move(list));
    // "next" is written only as true; when it is false the key is left out instead of being
    // written as false.
    if (next) body.set("next", JSONValue(true));
    return writeJSON(body, {});
}

std::string mangaBody(const Item& manga) { return writeJSON(itemJSON(manga), {}); }

// The number is a double, so chapter 1 goes out as a JSON number, not a string.
std::string chaptersBody(std::string_view chapterID, std::string_view title, double number) {
    JSONValue chapter = JSONValue::emptyObject();
    chapter.set("id", JSONValue(std::string(chapterID)));
    chapter.set("title", JSONValue(std::string(title)));
    chapter.set("number", JSONValue(number));
    JSONValue list = JSONValue::emptyArray();
    list.push(std::move(chapter));
    JSONValue body = JSONValue::emptyObject();
    body.set("chapters", std::move(list));
    return writeJSON(body, {});
}

std::string pagesBody(const std::vector<std::string>& imageURLs) {
    JSONValue list = JSONValue::emptyArray();
    for (const auto& address : imageURLs) {
        JSONValue page = JSONValue::emptyObject();
        page.set("url", JSONValue(address));
        list.push(std::move(page));
    }
    JSONValue body = JSONValue::emptyObject();
    body.set("pages", std::move(list));
    return writeJSON(body, {});
}

// The search is scripted through searchURL's default, so only the first page of the query has a
// response.
void scriptHealthyRun(FakeHTTPTransport& transport, std::string_view query, Bytes image) {
    transport.respond(searchURL(query), listBody({{"m1", "Clockwork"}}));
    transport.respond(url("/manga/m1"), mangaBody({"m1", "Clockwork"}));
    transport.respond(url("/manga/m1/chapters"), chaptersBody("c1", "Chapter 1", 1));
    transport.respond(url("/chapters/c1/pages"), pagesBody({imageURL}));
    transport.respond(imageURL, std::move(image));
}

}  // namespace karvel::testing::providertest
