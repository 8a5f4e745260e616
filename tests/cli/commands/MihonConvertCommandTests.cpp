/*
 * Checks the convert command, which turns a source that analyzes as a declarative candidate into a
 * JSON draft. The draft holds a definition, a manifest draft and review reasons. The success test
 * compares the whole draft, then cuts out its definition object and feeds it to the definition
 * command, so both commands must agree on schema 6. The failure tests cover a source that is not a
 * candidate and a source edited into a page extraction the converter rejects. They also cover
 * inputs that are not UTF-8, not regular files, or missing. Every failure must give status 1 and
 * empty stdout.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandHarness.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::runKarvel;
using testing::TemporaryDirectory;

// Relative fixture directories, the same as in the analyze tests. They serve as working
// directories or as prefixes for readFile.
const std::string convertDirectory = "keiyoushi-mini/src/en/democonvert/src/example/democonvert";
const std::string typicalDirectory = "keiyoushi-mini/src/en/demotypical/src/example/demotypical";

// The draft of DemoConvert. Its manga, chapter and page endpoints take their whole
// URL from the identifier (read as an absolute URL): the engine would percent-encode
// the "/" of a path identifier put into "https://demo.example.org{id}".
const char* const demoConvertDraft = R"({
  "definition" : {
    "chapters" : {
      "chapter" : {
        "id" : {
          "attribute" : "abs:href",
          "path" : "a"
        },
        "language" : {
          "constant" : "en"
        },
        "title" : {
          "path" : "a"
        }
      },
      "endpoint" : {
        "headers" : {
          "Referer" : "https://demo.example.org/"
        },
        "method" : "GET",
        "query" : {},
        "timeout" : 30,
        "url" : "",
        "urlValue" : "mangaID",
        "urlValueSuffix" : "chapters"
      },
      "format" : "html",
      "records" : "ul.chapters li"
    },
    "manga" : {
      "endpoint" : {
        "headers" : {
          "Referer" : "https://demo.example.org/"
        },
        "method" : "GET",
        "query" : {},
        "timeout" : 30,
        "url" : "",
        "urlValue" : "id"
      },
      "format" : "html",
      "manga" : {
        "authors" : {
          "path" : "span.author"
        },
        "description" : {
          "path" : "div.summary"
        },
        "id" : {
          "attribute" : "abs:href",
          "path" : "a.permalink"
        },
        "tags" : {
          "path" : "span.genre a"
        },
        "title" : {
          "path" : "h1.title"
        }
      },
      "preserveInputID" : false
    },
    "pages" : {
      "endpoint" : {
        "headers" : {
          "Referer" : "https://demo.example.org/"
        },
        "method" : "GET",
        "query" : {},
        "timeout" : 30,
        "url" : "",
        "urlValue" : "chapterID"
      },
      "format" : "html",
      "page" : {
        "imageURL" : {
          "attribute" : "src"
        }
      },
      "records" : "div.reader img"
    },
    "schemaVersion" : 6,
    "search" : {
      "endpoint" : {
        "headers" : {
          "Referer" : "https://demo.example.org/"
        },
        "method" : "GET",
        "query" : {
          "page" : "{page}",
          "q" : "{query}"
        },
        "timeout" : 30,
        "url" : "https://demo.example.org/search"
      },
      "format" : "html",
      "manga" : {
        "coverURL" : {
          "attribute" : "src",
          "path" : "img"
        },
        "id" : {
          "attribute" : "abs:href",
          "path" : "a.title"
        },
        "title" : {
          "path" : "a.title"
        }
      },
      "records" : "div.manga-card"
    }
  },
  "manifestDraft" : {
    "allowedDomains" : [
      "demo.example.org"
    ],
    "baseURL" : "https://demo.example.org",
    "capabilities" : [
      "network"
    ],
    "idCandidate" : "en.democonvert",
    "language" : "en",
    "name" : "Demo Convert"
  },
  "reviewReasons" : [
    "contentMetadataReview"
  ]
}
)";

TEST(MihonConvertCommandTests, PrintsTheDraftOfAConvertibleSource) {
    const auto result = runKarvel({"mihon-convert", "DemoConvert.kt"}, fixturePath(convertDirectory));
    EXPECT_EQ(result.out, demoConvertDraft);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    // The draft passes the definition command too.
    TemporaryDirectory directory;
    const std::string draft = result.out;
    // The definition object begins 15 characters after its key, the length of "\"definition\" : ",
    // and ends just before the comma that opens manifestDraft. This relies on definition being
    // printed first and manifestDraft right after it.
    const auto start = draft.find("\"definition\" : ") + 15;
    const auto end = draft.find(",\n  \"manifestDraft\"");
    // The extracted object is written to d.json and validated. The reply must name schema 6,
    // matching the draft's schemaVersion.
    const auto check = runKarvel({"definition", directory.write("d.json", draft.substr(start, end - start))});
    EXPECT_EQ(check.out, "valid declarative definition: schema 6\n");
}

TEST(MihonConvertCommandTests, ReportsWhyASourceDoesNotConvert) {
    // DemoTypical is not a declarative candidate, so conversion stops with notDeclarativeCandidate
    // and prints no draft.
    const auto typical = runKarvel({"mihon-convert", "DemoTypical.kt", "DemoTypicalDto.kt"}, fixturePath(typicalDirectory));
    EXPECT_EQ(typical.out, "");
    EXPECT_EQ(typical.err, "error: notDeclarativeCandidate\n");
    EXPECT_EQ(typical.status, 1);

    TemporaryDirectory directory;
    std::string source = readFile(fixturePath(convertDirectory + "/DemoConvert.kt"));
    // Replaces the 15-character text img.attr("src") with an absUrl call. pageListParse then no
    // longer maps a selection to a plain image attribute, and conversion fails with
    // unsupportedTemplate. The fixture must contain that text, or the npos offset makes replace
    // throw std::out_of_range.
    source.replace(source.find("img.attr(\"src\")"), 15, "img.absUrl(\"src\")");
    const auto variant = runKarvel({"mihon-convert", directory.write("Variant.kt", source)});
    EXPECT_EQ(variant.out, "");
    EXPECT_EQ(variant.err,
              "error: unsupportedTemplate(\"pageListParse must map one CSS selection to one image attribute\")\n");
    EXPECT_EQ(variant.status, 1);
}

TEST(MihonConvertCommandTests, ReadsOnlyUTF8RegularFiles) {
    TemporaryDirectory directory;
    const auto good = directory.write("Good.kt", readFile(fixturePath(convertDirectory + "/DemoConvert.kt")));
    const auto bad = directory.write("Bad.kt", "class Bad\xFF {}\n");
    // In the first case a valid file precedes the bad one, yet nothing is printed, so every input
    // is read before any output. A directory and a missing file both get the regular-file error,
    // even when the missing file comes first and is followed by a good one.
    const struct {
        std::vector<std::string> arguments;
        std::string err;
    } cases[] = {
        {{"mihon-convert", good, bad}, "error: source input must be UTF-8\n"},
        {{"mihon-convert", directory.path()}, "error: input must be a regular, non-symlink file\n"},
        {{"mihon-convert", directory.file("Missing.kt"), good}, "error: input must be a regular, non-symlink file\n"},
    };
    for (const auto& entry : cases) {
        // testing::runCommand takes the absolute paths as they are, with no fixture working
        // directory.
        const auto result = testing::runCommand(entry.arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err, entry.err);
        EXPECT_EQ(result.status, 1);
    }
    // With no operands the command reports usage. Only the message prefix is checked.
    const auto usage = runKarvel({"mihon-convert"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_EQ(usage.err.rfind("error: usage: karvel ", 0), 0u);
}

}  // namespace
}  // namespace karvel
