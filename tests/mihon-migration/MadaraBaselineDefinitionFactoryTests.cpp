/*
 * Checks MadaraBaselineDefinitionFactory::make, which builds a MihonConversionDraft from a site
 * name, a language tag, a parsed base URL and a selector configuration. One test compares the
 * whole draft for a plain site with a fixed JSON document. Others check that configured selectors
 * land in the definition, and that invalid names, languages and base URLs are refused by error
 * name in a fixed order. The rest check how the search endpoint and the allowed domain come from
 * the base URL.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CLITestSupport.h"
#include "mihon-migration/MadaraBaselineDefinitionFactory.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// Parses the base URL before the factory sees it, and uses the standard selector configuration
// unless a test passes one.
MihonConversionDraft make(const std::string& name, const std::string& language, const std::string& baseURL,
                          const MadaraSelectorConfiguration& configuration = MadaraSelectorConfiguration::standard()) {
    return MadaraBaselineDefinitionFactory().make(name, language, *URL::parse(baseURL), configuration);
}

// failureOf gives the name of the error thrown, or "<no error>" when make succeeds; the tests
// compare against these strings.
std::string failure(const std::string& name, const std::string& language, const std::string& baseURL) {
    return testing::failureOf([&] { make(name, language, baseURL); });
}

// The whole draft for a site without overrides.
const char* const exampleScansDraft = R"({
  "manifestDraft" : {
    "idCandidate" : "en.examplescans",
    "name" : "Example Scans",
    "language" : "en",
    "baseURL" : "https://example.com/",
    "allowedDomains" : ["example.com"],
    "capabilities" : ["network"]
  },
  "reviewReasons" : ["contentMetadataReview"],
  "definition" : {
    "schemaVersion" : 4,
    "search" : {
      "endpoint" : {
        "url" : "https://example.com/wp-admin/admin-ajax.php",
        "method" : "POST",
        "query" : {},
        "headers" : {"X-Requested-With" : "XMLHttpRequest"},
        "form" : {
          "action" : "madara_load_more",
          "page" : "{pageIndex}",
          "template" : "madara-core/content/content-archive",
          "vars[paged]" : "1",
          "vars[template]" : "archive",
          "vars[posts_per_page]" : "25",
          "vars[post_type]" : "wp-manga",
          "vars[post_status]" : "publish",
          "vars[manga_archives_item_layout]" : "big_thumbnail",
          "vars[s]" : "{query}",
          "vars[meta_query][0][key]" : "_wp_manga_chapter_type",
          "vars[meta_query][0][value]" : "manga"
        },
        "timeout" : 30
      },
      "format" : "html",
      "records" : "div.page-item-detail, .manga__item, .c-tabs-item__content",
      "pageSize" : 25,
      "manga" : {
        "id" : {"path" : ".post-title a", "attribute" : "abs:href"},
        "title" : {"path" : ".post-title a"},
        "coverURL" : {"path" : ".item-summary img", "attributes" : ["abs:data-src", "abs:data-lazy-src", "abs:src"]}
      }
    },
    "manga" : {
      "endpoint" : {"url" : "", "urlValue" : "id", "method" : "GET", "query" : {}, "headers" : {}, "timeout" : 30},
      "format" : "html",
      "record" : ".site-content",
      "preserveInputID" : true,
      "manga" : {
        "id" : {"constant" : "preserved"},
        "title" : {"path" : ".post-title h1"},
        "alternativeTitles" : {"path" : ".post-content_item:contains(Alt) .summary-content"},
        "authors" : {"path" : ".author-content a"},
        "artists" : {"path" : ".artist-content a"},
        "description" : {"path" : "div.description-summary, div.summary_content div.post-content_item > h5 + div, div.summary_content div.manga-excerpt"},
        "coverURL" : {"path" : ".summary_image img", "attributes" : ["abs:data-src", "abs:data-lazy-src", "abs:src"]},
        "status" : {"path" : "div.summary-content, div.summary-heading:contains(Status) + div"},
        "tags" : {"path" : ".genres-content a"}
      }
    },
    "chapters" : {
      "endpoint" : {"url" : "", "urlValue" : "mangaID", "method" : "GET", "query" : {}, "headers" : {}, "timeout" : 30},
      "format" : "html",
      "records" : ".wp-manga-chapter",
      "chapter" : {
        "id" : {"path" : "a", "attribute" : "href"},
        "title" : {"path" : "a"},
        "language" : {"constant" : "en"}
      }
    },
    "pages" : {
      "endpoint" : {"url" : "", "urlValue" : "chapterID", "method" : "GET", "query" : {}, "headers" : {}, "timeout" : 30},
      "format" : "html",
      "records" : ".reading-content img",
      "page" : {
        "imageURL" : {"attributes" : ["abs:data-src", "abs:data-lazy-src", "abs:src"]}
      }
    }
  }
})";

TEST(MadaraBaselineDefinitionFactory, WritesTheThemeDefinition) {
    const auto draft = make("Example Scans", "en", "https://example.com/");
    // Both sides pass through writePrettyJSON, so the literal's spacing need not match the
    // writer's. The literal shows the identifier made from language and name, the search URL built
    // on the base URL, and the chapter language taken from the input.
    EXPECT_EQ(writePrettyJSON(draft.toJSON()), writePrettyJSON(readJSON(exampleScansDraft)));
    // Made afresh each time.
    EXPECT_EQ(make("Example Scans", "en", "https://example.com/"), draft);
}

TEST(MadaraBaselineDefinitionFactory, TakesTheConfiguredSelectors) {
    // As the checks below show, the positional fields are the alternative-title, description,
    // status and page-image selectors. They are followed by a flag that, when false, drops the
    // meta-query filter from the search form.
    const auto draft = make("Example Scans", "en", "https://example.com/", {"h2.alt", "div.desc", "span.status", "img.page", false});
    const auto& definition = draft.definition;
    EXPECT_EQ(definition.manga.manga.alternativeTitles->path, "h2.alt");
    EXPECT_EQ(definition.manga.manga.description->path, "div.desc");
    EXPECT_EQ(definition.manga.manga.status->path, "span.status");
    EXPECT_EQ(definition.pages.records, "img.page");
    // Without the filter the two meta-query items go.
    ASSERT_TRUE(definition.search.endpoint.form);
    EXPECT_EQ(definition.search.endpoint.form->size(), 10u);
    EXPECT_FALSE(definition.search.endpoint.form->contains("vars[meta_query][0][key]"));
    // The standard configuration keeps all twelve form fields listed in the draft literal.
    EXPECT_EQ(make("A", "en", "https://example.com/").definition.search.endpoint.form->size(), 12u);

}

TEST(MadaraBaselineDefinitionFactory, ChecksTheName) {
    // Empty or whitespace-only names are refused, and the upper bound is 128 bytes inclusive.
    EXPECT_EQ(failure("   ", "en", "https://example.com/"), "invalidName");
    EXPECT_EQ(failure("", "en", "https://example.com/"), "invalidName");
    EXPECT_EQ(failure("\n\t", "en", "https://example.com/"), "invalidName");
    EXPECT_EQ(failure(std::string(128, 'a'), "en", "https://example.com/"), "<no error>");
    EXPECT_EQ(failure(std::string(129, 'a'), "en", "https://example.com/"), "invalidName");
    // Bytes count, not characters: 64 two-byte letters pass, 65 do not.
    std::string accented;
    for (int i = 0; i < 64; ++i) accented += "é";
    EXPECT_EQ(failure(accented, "en", "https://example.com/"), "<no error>");
    EXPECT_EQ(failure(accented + "é", "en", "https://example.com/"), "invalidName");

    // Surrounding spaces stay, in the draft and in the identifier's input.
    const auto draft = make(" Example Scans ", "en", "https://example.com/");
    EXPECT_EQ(draft.manifestDraft.name, " Example Scans ");
    // The identifier is the first part of the language tag, a dot, then the name lowercased with
    // spaces and accents removed. So pt-BR with "Leitura Mágica" gives pt.leituramagica, and "
    // Example Scans " gives en.examplescans.
    EXPECT_EQ(draft.manifestDraft.idCandidate, "en.examplescans");
    EXPECT_EQ(make("Leitura Mágica", "pt-BR", "https://exemplo.test").manifestDraft.idCandidate, "pt.leituramagica");
}

TEST(MadaraBaselineDefinitionFactory, ChecksTheLanguage) {
    // The table accepts two or three lowercase letters, optionally followed by a hyphen and two
    // uppercase letters. It refuses wrong case, an underscore, three region letters, a bare
    // hyphen, a single letter, a whole word, an empty tag and a trailing newline.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"en", true},     {"pt-BR", true},  {"spa", true},   {"EN", false},   {"pt-br", false},
        {"pt_BR", false}, {"english", false}, {"e", false},   {"", false},     {"en-", false},
        {"en-BRA", false}, {"en\n", false},
    };
    for (const auto& [language, valid] : cases) {
        EXPECT_EQ(failure("A", language, "https://example.com/"), valid ? "<no error>" : "invalidLanguage") << language;
    }
    // The chapters carry the language as given.
    EXPECT_EQ(make("A", "pt-BR", "https://example.com/").definition.chapters.chapter.language.constant, "pt-BR");
}

TEST(MadaraBaselineDefinitionFactory, ChecksTheBaseURL) {
    // The refused list covers a scheme other than https, user info, a query even when empty, and a
    // fragment. It also covers an IP address, a single-label host, the listed localhost and .local
    // hosts, a missing host and a relative path.
    const std::vector<std::string> refused = {
        "http://example.com/",      "example.com",           "https://u@example.com/",  "https://u:p@example.com/",
        "https://example.com/?q=1", "https://example.com/?", "https://example.com/#f",  "https://192.168.1.1/",
        "https://example/",         "https://localhost.localhost/", "https://a.local/", "ftp://example.com/",
        "https:///path",            "/relative",
    };
    for (const auto& url : refused) EXPECT_EQ(failure("A", "en", url), "invalidBaseURL") << url;
    // An upper-case scheme or host, a port and a path are all accepted.
    for (const std::string url : {"HTTPS://example.com", "https://example.com:8443/manga", "https://Example.COM/"}) {
        EXPECT_EQ(failure("A", "en", url), "<no error>") << url;
    }
    // The checks run in the order name, language, base URL.
    EXPECT_EQ(failure(" ", "EN", "http://x"), "invalidName");
    EXPECT_EQ(failure("A", "EN", "http://x"), "invalidLanguage");
}

TEST(MadaraBaselineDefinitionFactory, DerivesTheSearchURLAndTheDomain) {
    // Trailing slashes on the base path collapse before /wp-admin/admin-ajax.php is appended, and
    // the port and path stay. A base on port 8443 with path manga// gives that port followed by
    // /manga/wp-admin/admin-ajax.php.
    const std::vector<std::pair<std::string, std::string>> searchURLs = {
        {"https://example.com", "https://example.com/wp-admin/admin-ajax.php"},
        {"https://example.com/", "https://example.com/wp-admin/admin-ajax.php"},
        {"https://example.com///", "https://example.com/wp-admin/admin-ajax.php"},
        {"https://example.com:8443/manga//", "https://example.com:8443/manga/wp-admin/admin-ajax.php"},
    };
    for (const auto& [base, expected] : searchURLs) {
        EXPECT_EQ(make("A", "en", base).definition.search.endpoint.url, expected) << base;
    }
    const auto draft = make("A", "en", "https://Example.COM/");
    // The allowed domain is the host in lower case, while the manifest keeps the base URL text
    // exactly as given.
    EXPECT_EQ(draft.manifestDraft.allowedDomains, std::vector<std::string>{"example.com"});
    EXPECT_EQ(draft.manifestDraft.baseURL->text(), "https://Example.COM/");
}

}  // namespace
}  // namespace karvel
