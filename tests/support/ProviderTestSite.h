#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Crypto.h"
#include "support/FakeHTTPTransport.h"

namespace karvel::testing {

/// The provider of the live fixtures under tests/fixtures/live: a manifest for
/// "en.example" ("Example", rated teen, languages ["en"]) whose one domain is
/// provider.test, and two JSON definitions over it, `definition.json` with a
/// latest feed and `definition-browse.json` without one. The helpers write the
/// bodies that definition reads and script a `FakeHTTPTransport` with them.
namespace providertest {

std::string manifestPath();
/// Search, latest, details, chapters and pages.
std::string definitionPath();
/// The same without the latest feed.
std::string browseDefinitionPath();
/// Search, details (with cover and status), chapters and pages, an updates feed
/// (latest chapter title "chapter", number "number", ISO 8601 "date") and the
/// collections a, b and c, each a search for its own id.
std::string feedsDefinitionPath();

/// The address of a route, e.g. url("/manga/m1") → "https://provider.test/manga/m1".
std::string url(std::string_view path);
/// The search request for `query` (as the gate encodes it) and `page`.
std::string searchURL(std::string_view query, int page = 1);
std::string latestURL(int page = 1);
std::string updatesURL(int page);

struct Item {
    std::string id;
    std::string title;
};
/// A search or latest page: {"items": [{"id", "title"}…]}, with "next" when `next`.
std::string listBody(const std::vector<Item>& items, bool next = false);
/// Details of one manga.
std::string mangaBody(const Item& manga);
/// {"chapters": [{"id", "title", "number"}]} of one chapter.
std::string chaptersBody(std::string_view chapterID, std::string_view title, double number);
/// {"pages": [{"url"}…]}.
std::string pagesBody(const std::vector<std::string>& imageURLs);

/// The address of the first image of the healthy run.
inline constexpr const char* imageURL = "https://provider.test/i/1.jpg";

/// Scripts a health run that passes: the search for `query` finds manga m1
/// ("Clockwork"), whose one chapter c1 has one page, `imageURL`, answered with `image`.
void scriptHealthyRun(FakeHTTPTransport& transport, std::string_view query, Bytes image = "image-bytes");

}  // namespace providertest

}  // namespace karvel::testing
