/*
 * Checks MangaThemesiaBaselineDefinitionFactory, which builds a MihonConversionDraft, a manifest
 * draft plus a fixed definition of search, manga, chapters and pages requests, from a site's name,
 * language and base URL. The expected JSON pins the whole draft for one site; the other tests
 * cover the script fallback's empty path, how the search URL, domain, id and chapter language
 * derive from the arguments, and the order in which invalid arguments are refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CLITestSupport.h"
#include "mihon-migration/MangaThemesiaBaselineDefinitionFactory.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Parses the base URL and dereferences the result unchecked, so every URL passed here must be one
// URL::parse accepts; refusals are left to the factory.
MihonConversionDraft make(const std::string& name, const std::string& language, const std::string& baseURL) {
    return MangaThemesiaBaselineDefinitionFactory().make(name, language, *URL::parse(baseURL));
}

// Returns the failure text for these arguments, or the helper's "<no error>" when the factory
// succeeds, as captured by testing::failureOf.
std::string failure(const std::string& name, const std::string& language, const std::string& baseURL) {
    return testing::failureOf([&] { make(name, language, baseURL); });
}

// The whole draft of a site.
const char* const themesiaOneDraft = R"json({
  "manifestDraft" : {
    "idCandidate" : "en.themesiaone",
    "name" : "Themesia One",
    "language" : "en",
    "baseURL" : "https://themesia-one.test/",
    "allowedDomains" : ["themesia-one.test"],
    "capabilities" : ["network"]
  },
  "reviewReasons" : ["contentMetadataReview"],
  "definition" : {
    "schemaVersion" : 6,
    "search" : {
      "endpoint" : {
        "url" : "https://themesia-one.test/manga/",
        "method" : "GET",
        "query" : {"title" : "{query}", "page" : "{page}"},
        "headers" : {},
        "timeout" : 30
      },
      "format" : "html",
      "records" : ".utao .uta .imgu, .listupd .bs .bsx, .listo .bs .bsx",
      "nextPage" : "div.pagination .next, div.hpage .r",
      "manga" : {
        "id" : {"path" : "a", "attribute" : "abs:href"},
        "title" : {"path" : "a", "attribute" : "title"},
        "coverURL" : {"path" : "img", "attributes" : ["abs:data-lazy-src", "abs:data-src", "abs:data-cfsrc", "abs:src"]}
      }
    },
    "manga" : {
      "endpoint" : {"url" : "", "urlValue" : "id", "method" : "GET", "query" : {}, "headers" : {}, "timeout" : 30},
      "format" : "html",
      "record" : "div.bigcontent, div.animefull, div.main-info, div.postbody",
      "preserveInputID" : true,
      "manga" : {
        "id" : {"constant" : "preserved"},
        "title" : {"path" : ".entry-title, .ts-breadcrumb li:last-child span"},
        "authors" : {"path" : ".infotable tr:contains(Author) td:last-child, .tsinfo .imptdt:contains(Author) i"},
        "artists" : {"path" : ".infotable tr:contains(artist) td:last-child, .tsinfo .imptdt:contains(artist) i"},
        "description" : {"path" : ".desc, .entry-content[itemprop=description]"},
        "coverURL" : {"path" : ".infomanga > div[itemprop=image] img, .thumb img",
                      "attributes" : ["abs:data-lazy-src", "abs:data-src", "abs:data-cfsrc", "abs:src"]},
        "tags" : {"path" : "div.gnr a, .mgen a, .seriestugenre a"}
      }
    },
    "chapters" : {
      "endpoint" : {"url" : "", "urlValue" : "mangaID", "method" : "GET", "query" : {}, "headers" : {}, "timeout" : 30},
      "format" : "html",
      "records" : "div.bxcl li, div.cl li, #chapterlist li, ul li:has(div.chbox):has(div.eph-num)",
      "chapter" : {
        "id" : {"path" : "a", "attribute" : "abs:href"},
        "title" : {"path" : ".lch a, .chapternum, a"},
        "language" : {"constant" : "en"}
      }
    },
    "pages" : {
      "endpoint" : {"url" : "", "urlValue" : "chapterID", "method" : "GET", "query" : {}, "headers" : {}, "timeout" : 30},
      "format" : "html",
      "records" : "div#readerarea img",
      "page" : {
        "imageURL" : {"attributes" : ["abs:data-lazy-src", "abs:data-src", "abs:data-cfsrc", "abs:src"]}
      },
      "scriptFallback" : {
        "marker" : "ts_reader.run(",
        "records" : "sources.0.images",
        "imageURL" : {"path" : ""}
      }
    }
  }
})json";

TEST(MangaThemesiaBaselineDefinitionFactory, WritesTheThemeDefinition) {
    const auto draft = make("Themesia One", "en", "https://themesia-one.test/");
    // Both sides go through writePrettyJSON, so the test compares the texts the draft and the
    // expected literal produce.
    EXPECT_EQ(writePrettyJSON(draft.toJSON()), writePrettyJSON(readJSON(themesiaOneDraft)));
    // Made afresh each time, equal for equal arguments.
    EXPECT_EQ(make("Themesia One", "en", "https://themesia-one.test/"), draft);
    // The search URL is the same with or without the trailing slash, as a later test shows, so
    // this inequality lies in another field.
    EXPECT_NE(make("Themesia One", "en", "https://themesia-one.test"), draft);
}

TEST(MangaThemesiaBaselineDefinitionFactory, KeepsTheFallbackPathEmptyNotAbsent) {
    const auto draft = make("Themesia One", "en", "https://themesia-one.test");
    const auto& fallback = draft.definition.pages.scriptFallback;
    ASSERT_TRUE(fallback);
    // The fallback path is present and empty, while the page rule's path is absent; the literal
    // writes the first as "path" : "" and omits the second's key.
    ASSERT_TRUE(fallback->imageURL.path);
    EXPECT_EQ(*fallback->imageURL.path, "");
    // The page rule itself has no path at all.
    EXPECT_FALSE(draft.definition.pages.page.imageURL.path);

    // Both survive a trip through JSON, and an absent path differs from an empty one.
    const auto value = readJSON(writeJSON(draft.toJSON(), {}));
    // Decoding the written JSON gives back a draft equal to the original.
    const auto decoded = MihonConversionDraft::fromJSON(JSONField(value));
    EXPECT_EQ(decoded, draft);
    auto withoutPath = draft;
    // Dropping the fallback's empty path yields a draft that compares unequal, so equality tells
    // empty from absent.
    withoutPath.definition.pages.scriptFallback->imageURL.path.reset();
    EXPECT_NE(withoutPath, draft);
}

TEST(MangaThemesiaBaselineDefinitionFactory, DerivesTheSearchURLAndTheDomain) {
    // Trailing slashes on the base path collapse before manga/ is added: "/reader//" becomes
    // "/reader/manga/", a bare host gets "/manga/", and the port is kept.
    const std::vector<std::pair<std::string, std::string>> searchURLs = {
        {"https://themesia-one.test", "https://themesia-one.test/manga/"},
        {"https://themesia-one.test/", "https://themesia-one.test/manga/"},
        {"https://themesia-one.test:8443/reader//", "https://themesia-one.test:8443/reader/manga/"},
    };
    for (const auto& [base, expected] : searchURLs) {
        EXPECT_EQ(make("A", "en", base).definition.search.endpoint.url, expected) << base;
    }
    // The host in allowedDomains is lower-cased; idCandidate joins the language's part before the
    // hyphen with the lower-cased name, "pt" and "a" giving "pt.a", with spaces dropped as
    // en.themesiaone shows; the chapter language keeps the full tag.
    const auto draft = make("A", "pt-BR", "https://Themesia.TEST/");
    EXPECT_EQ(draft.manifestDraft.allowedDomains, std::vector<std::string>{"themesia.test"});
    EXPECT_EQ(draft.manifestDraft.idCandidate, "pt.a");
    EXPECT_EQ(draft.definition.chapters.chapter.language.constant, "pt-BR");
}

TEST(MangaThemesiaBaselineDefinitionFactory, RefusesTheSiteInTheOrderNameLanguageURL) {
    struct Case {
        std::string name, language, baseURL, expected;
    };
    // The first case is bad in all three arguments yet reports invalidName, and the second, bad in
    // language and URL, reports invalidLanguage, which fixes the order of the checks.
    const std::vector<Case> cases = {
        {"   ", "pt_BR", "http://x.test/", "invalidName"},
        {"X", "pt_BR", "http://x.test/", "invalidLanguage"},
        {"X", "en", "http://x.test/", "invalidBaseURL"},
        {std::string(129, 'a'), "en", "https://x.test/", "invalidName"},
        {std::string(128, 'a'), "en", "https://x.test/", "<no error>"},
        {"X", "pt-br", "https://x.test/", "invalidLanguage"},
        {"X", "en", "https://u@x.test/", "invalidBaseURL"},
        {"X", "en", "https://x.test/?page=1", "invalidBaseURL"},
        {"X", "en", "https://x.test/#top", "invalidBaseURL"},
        {"X", "en", "https://localhost/", "invalidBaseURL"},
        {"X", "en", "HTTPS://x.test/", "<no error>"},
    };
    // Blank names and names past 128 characters are refused; the language must match its case
    // exactly, so pt-br and pt_BR fail where pt-BR passes; the URL must use https, with user info,
    // query, fragment and localhost refused, while an upper-case scheme passes.
    for (const auto& c : cases) {
        EXPECT_EQ(failure(c.name, c.language, c.baseURL), c.expected) << c.name << " " << c.language << " " << c.baseURL;
    }
}

}  // namespace
}  // namespace karvel
