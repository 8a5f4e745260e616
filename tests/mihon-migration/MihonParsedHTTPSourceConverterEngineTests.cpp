/*
 * Runs the converted demo definition through DeclarativeMangaSource against an in-memory DemoSite,
 * so the conversion is judged by what the engine actually fetches and extracts. DemoSite turns
 * each request into a URL key, records it, and either serves a fixed page or throws. demoSource
 * wires together the site, a fixed manifest, an app-owned parser with default limits and an empty
 * context provider. The first test follows search, manga, chapters and pages from start to end;
 * the second rewrites the draft to use URL templates and shows the request that then misses.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "contract/SourceError.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "declarative/DeclarativeMangaSource.h"
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

const std::string convertPath = "keiyoushi-mini/src/en/democonvert/src/example/democonvert/DemoConvert.kt";

/// The demo site: pages by request URL (query items as "?name=value&…"). Every
/// request must carry the Referer the source declares; an unknown URL is missing.
class DemoSite final : public SourceNetworkServing {
public:
    // Holds every key requested, in order, including failed ones, because each key is pushed
    // before the page lookup.
    std::vector<std::string> requested;

    NetworkResponse execute(const RequestDescriptor& descriptor, const SourceManifest&,
                            const CancellationToken&) override {
        // Query items are appended in the order given, so a draft that sent q before page would
        // build a different key and miss the page.
        std::string key = descriptor.url.text();
        for (std::size_t i = 0; i < descriptor.queryItems.size(); ++i) {
            key += (i == 0 ? "?" : "&") + descriptor.queryItems[i].name + "=" + descriptor.queryItems[i].value;
        }
        requested.push_back(key);
        auto referer = descriptor.headers.find("Referer");
        auto page = pages.find(key);
        // The Referer must match exactly, trailing slash included; any miss throws
        // contentUnavailable rather than returning an error status.
        if (page == pages.end() || referer == descriptor.headers.end() || referer->second != "https://demo.example.org/") {
            throw SourceError::contentUnavailable();
        }
        NetworkResponse response;
        response.statusCode = 200;
        response.body = page->second;
        // finalURL is the request URL, so no redirect is simulated.
        response.finalURL = descriptor.url;
        return response;
    }

private:
    // Only demo-1 and its first chapter are served; fetching demo-2 or chapter demo-1-2 would
    // throw.
    const std::map<std::string, std::string> pages = {
        {"https://demo.example.org/search?page=1&q=demo",
         R"(<html><body>
              <div class="manga-card"><a class="title" href="/manga/demo-1">Demo One</a><img src="https://demo.example.org/covers/1.jpg"></div>
              <div class="manga-card"><a class="title" href="/manga/demo-2">Demo Two</a><img src="https://demo.example.org/covers/2.jpg"></div>
            </body></html>)"},
        {"https://demo.example.org/manga/demo-1",
         R"(<html><body>
              <a class="permalink" href="/manga/demo-1">link</a><h1 class="title">Demo One</h1>
              <span class="author">Ann Author</span><div class="summary">A demo manga.</div>
              <span class="genre"><a>Action</a><a>Drama</a></span>
            </body></html>)"},
        {"https://demo.example.org/manga/demo-1/chapters",
         R"(<html><body><ul class="chapters">
              <li><a href="/chapter/demo-1-2">Chapter 2</a></li>
              <li><a href="/chapter/demo-1-1">Chapter 1</a></li>
            </ul></body></html>)"},
        {"https://demo.example.org/chapter/demo-1-1",
         R"(<html><body><div class="reader">
              <img src="https://cdn.demo.example.org/1/1.png"><img src="https://cdn.demo.example.org/1/2.png">
            </div></body></html>)"},
    };
};

SourceManifest demoManifest() {
    auto manifest = readJSON(R"({
      "manifestVersion": 1, "id": "en.democonvert", "name": "Demo Convert", "developer": "Demo",
      "version": "1.0.0", "apiVersion": "1.1.0", "minAppVersion": "1.0.0", "languages": ["en"],
      "content": {"rating": "everyone", "containsAdultContent": false},
      "allowedDomains": ["demo.example.org"], "capabilities": ["network"], "implementation": "declarative",
      "homepageURL": "https://demo.example.org", "sourceURL": "https://demo.example.org/source",
      "integrityHash": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "signingIdentity": {"keyID": "dev-key", "algorithm": "Ed25519", "signature": "c2lnbmF0dXJl"}
    })");
    return SourceManifest::fromJSON(JSONField(manifest));
}

DeclarativeMangaSource demoSource(DeclarativeSourceDefinition definition, std::shared_ptr<DemoSite> site) {
    // The shared site serves as both the network and the request log, so a test can read requested
    // afterwards.
    return DeclarativeMangaSource(demoManifest(), std::move(definition), std::move(site),
                                  AppOwnedDocumentParser(DocumentParserLimits{}),
                                  std::make_shared<EmptyDeclarativeContextProvider>());
}

DeclarativeSourceDefinition demoDraftDefinition() {
    const MihonSourceInput input{"DemoConvert.kt", testing::readFile(testing::fixturePath(convertPath))};
    // Keeps only the definition from the draft; the manifest draft and review reasons are not used
    // here.
    return MihonParsedHTTPSourceConverter().convert({input}).definition;
}

TEST(MihonParsedHTTPSourceConverterEngineTests, TheDemoDraftReadsTheDemoSite) {
    auto site = std::make_shared<DemoSite>();
    auto source = demoSource(demoDraftDefinition(), site);

    const auto results = source.search("demo", {}, 1);
    ASSERT_EQ(results.items.size(), 2u);
    // The relative href "/manga/demo-1" comes back as an absolute id.
    EXPECT_EQ(results.items[0].id, "https://demo.example.org/manga/demo-1");
    EXPECT_EQ(results.items[0].title, "Demo One");
    ASSERT_TRUE(results.items[0].coverURL);
    EXPECT_EQ(results.items[0].coverURL->text(), "https://demo.example.org/covers/1.jpg");
    EXPECT_EQ(results.items[1].id, "https://demo.example.org/manga/demo-2");

    const auto manga = source.manga(results.items[0].id);
    EXPECT_EQ(manga.id, "https://demo.example.org/manga/demo-1");
    EXPECT_EQ(manga.title, "Demo One");
    EXPECT_EQ(manga.authors, std::vector<std::string>{"Ann Author"});
    EXPECT_EQ(manga.description, "A demo manga.");
    EXPECT_EQ(manga.tags, (std::vector<std::string>{"Action", "Drama"}));

    const auto chapters = source.chapters(manga.id);
    ASSERT_EQ(chapters.size(), 2u);
    // Chapters keep document order, with Chapter 2 first, so Chapter 1 is at index 1.
    EXPECT_EQ(chapters[1].id, "https://demo.example.org/chapter/demo-1-1");
    EXPECT_EQ(chapters[1].mangaID, manga.id);
    EXPECT_EQ(chapters[1].title, "Chapter 1");
    EXPECT_EQ(chapters[1].language, "en");

    const auto pages = source.pages(chapters[1].id);
    ASSERT_EQ(pages.size(), 2u);
    // Page indexes start at 0.
    EXPECT_EQ(pages[0].index, 0);
    EXPECT_EQ(pages[0].imageURL.text(), "https://cdn.demo.example.org/1/1.png");
    EXPECT_EQ(pages[1].imageURL.text(), "https://cdn.demo.example.org/1/2.png");
}

// Why the draft takes those URLs from their values: written as templates, the
// engine percent-encodes the path identifier and asks another host.
TEST(MihonParsedHTTPSourceConverterEngineTests, PathIdentifiersInURLTemplatesMissThePage) {
    // The draft as it would read with every id in a URL template.
    auto definition = demoDraftDefinition();
    definition.schemaVersion = 1;
    // Clearing urlValue and urlValueSuffix makes the engine build each URL from the template
    // string.
    const auto asTemplate = [](EndpointTemplate& endpoint, const std::string& url) {
        endpoint.url = url;
        endpoint.urlValue.reset();
        endpoint.urlValueSuffix.reset();
    };
    asTemplate(definition.manga.endpoint, "https://demo.example.org{id}");
    asTemplate(definition.chapters.endpoint, "https://demo.example.org{mangaID}/chapters");
    asTemplate(definition.pages.endpoint, "https://demo.example.org{chapterID}");
    // With a plain href attribute the ids stay relative, as the search result below shows.
    definition.search.manga.id.attribute = "href";
    definition.manga.manga.id.attribute = "href";
    definition.chapters.chapter.id.attribute = "href";
    auto site = std::make_shared<DemoSite>();
    auto source = demoSource(definition, site);

    const auto results = source.search("demo", {}, 1);
    ASSERT_FALSE(results.items.empty());
    EXPECT_EQ(results.items[0].id, "/manga/demo-1");
    EXPECT_THROW(source.manga(results.items[0].id), SourceError);
    EXPECT_EQ(site->requested.back(), "https://demo.example.org%2Fmanga%2Fdemo-1");
}

}  // namespace
}  // namespace karvel
