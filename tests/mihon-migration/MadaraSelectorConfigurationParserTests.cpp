/*
 * Checks how MadaraSelectorConfigurationParser turns the overrides of a Madara source class into a
 * MadaraSelectorConfiguration, or which failure text it raises instead. Each test wraps a class
 * body in a one-file input through source, runs a fresh parser, and compares either the parsed
 * value or the message captured by testing::failureOf. The cases cover which literals are read,
 * which override forms are refused, how one error is chosen among several, and which sources are
 * not configuration candidates at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CLITestSupport.h"
#include "mihon-migration/MadaraSelectorConfigurationParser.h"

namespace karvel {
namespace {

// Builds a single input, Source.kt, holding a class Site that extends Madara with the given body
// inside its braces, so each case only has to spell out the overrides.
std::vector<MihonSourceInput> source(const std::string& body) {
    return {{"Source.kt", "class Site : Madara(\"S\", \"https://s.test\", \"en\") {\n" + body + "\n}\n"}};
}

// Runs a fresh parser on the wrapped body and returns the configuration; a failure here propagates
// and fails the test.
MadaraSelectorConfiguration parse(const std::string& body) {
    return MadaraSelectorConfigurationParser().parse(source(body));
}

// Returns the failure text the parser raises for these inputs, as captured by testing::failureOf.
std::string failure(const std::vector<MihonSourceInput>& inputs) {
    return testing::failureOf([&] { MadaraSelectorConfigurationParser().parse(inputs); });
}

TEST(MadaraSelectorConfigurationParser, ReadsLiteralOverrides) {
    struct Case {
        std::string body;
        MadaraSelectorConfiguration expected;
    };
    // Expected values are positional: altNameSelector, mangaDetailsSelectorDescription,
    // mangaDetailsSelectorStatus, pageListParseSelector, then filterNonMangaItems, which stays
    // true unless overridden; mangaSubString and chapterDateFormat are accepted yet leave no trace
    // in the result.
    const std::vector<Case> cases = {
        {"    override val pageListParseSelector = \"div.page img\"\n", {{}, {}, {}, "div.page img", true}},
        // The value may follow on the next line.
        {"override val pageListParseSelector =\n    \"div.page-break img\"\noverride val filterNonMangaItems = false\n"
         "override val mangaSubString = \"series\"",
         {{}, {}, {}, "div.page-break img", false}},
        {"override var altNameSelector = \"a\"; override val mangaDetailsSelectorDescription = \"d\"\n"
         "override val mangaDetailsSelectorStatus = \"s\"\noverride val chapterDateFormat = \"MMM d\"",
         {"a", "d", "s", {}, true}},
        {"override val altNameSelector = \"a\"\noverride val filterNonMangaItems = true", {"a", {}, {}, {}, true}},
        // A later literal replaces an earlier one.
        {"override val altNameSelector = \"a\"\noverride val altNameSelector = \"b\"", {"b", {}, {}, {}, true}},
        // Functions are not read; a name in a string is no override.
        {"override val altNameSelector = \"a\"\nval note = \"override val statusSelector\"",
         {"a", {}, {}, {}, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(parse(c.body), c.expected);
    }
}

// Each case names the override whose value is not a lone string or boolean literal; a type
// annotation, a concatenation, a getter, a call, a number, a negation and a missing value all
// count as non-literal.
TEST(MadaraSelectorConfigurationParser, RefusesWhatIsNoPlainLiteral) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"override val altNameSelector: String = \"x\"", R"(nonLiteralOverride("altNameSelector"))"},
        {"override val altNameSelector = \"a\" + \"b\"", R"(nonLiteralOverride("altNameSelector"))"},
        {"override val altNameSelector get() = \"a\"", R"(nonLiteralOverride("altNameSelector"))"},
        {"override val pageListParseSelector = selector()", R"(nonLiteralOverride("pageListParseSelector"))"},
        {"override val pageListParseSelector = f(\"a\")", R"(nonLiteralOverride("pageListParseSelector"))"},
        {"override val pageListParseSelector = 3", R"(nonLiteralOverride("pageListParseSelector"))"},
        {"override val pageListParseSelector =", R"(nonLiteralOverride("pageListParseSelector"))"},
        {"override val altNameSelector = \"a\"\noverride val filterNonMangaItems = isAdult()",
         R"(nonLiteralOverride("filterNonMangaItems"))"},
        {"override val altNameSelector = \"a\"\noverride val filterNonMangaItems = !true",
         R"(nonLiteralOverride("filterNonMangaItems"))"},
        // Of several the smallest name; and before any unsupported override.
        {"override val pageListParseSelector = f()\noverride val altNameSelector = g()",
         R"(nonLiteralOverride("altNameSelector"))"},
        {"override val archiveSelector = \"a\"\noverride val pageListParseSelector = f()",
         R"(nonLiteralOverride("pageListParseSelector"))"},
        // A literal seen later does not mend an earlier non-literal one.
        {"override val altNameSelector = f()\noverride val altNameSelector = \"a\"",
         R"(nonLiteralOverride("altNameSelector"))"},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(failure(source(body)), expected);
    }
}

// Overrides outside the configuration's fields are refused by name even when their value is a
// plain literal; in the last case archiveSelector is reported though seriesTypeSelector comes
// first in the source, so the order that decides is by name.
TEST(MadaraSelectorConfigurationParser, RefusesOverridesNoConfigurationExpresses) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"override val chapterListSelector = \"li.x\"", R"(unsupportedOverride("chapterListSelector"))"},
        {"override val altNameSelector = \"a\"\noverride val supportsLatest = false",
         R"(unsupportedOverride("supportsLatest"))"},
        {"override val altNameSelector = \"a\"\noverride val genreDirectory = \"g\"",
         R"(unsupportedOverride("genreDirectory"))"},
        // Of two unsupported overrides, the first in order.
        {"override val seriesTypeSelector = \"s\"\noverride val archiveSelector = \"a\"",
         R"(unsupportedOverride("archiveSelector"))"},
    };
    for (const auto& [body, expected] : cases) {
        SCOPED_TRACE(body);
        EXPECT_EQ(failure(source(body)), expected);
    }
}

// Sources that the profile does not rate as needing configuration are refused with
// notConfigurationCandidate rather than yielding an empty configuration.
TEST(MadaraSelectorConfigurationParser, TakesOnlyConfigurationCandidates) {
    // Baseline and manual verdicts.
    EXPECT_EQ(failure(source("override val supportsLatest = false")), "notConfigurationCandidate");
    // An empty body, like a body with only supportsLatest, needs no configuration and is refused
    // the same way.
    EXPECT_EQ(failure(source("")), "notConfigurationCandidate");
    // A readable selector literal does not help once a function override such as imageRequest is
    // present.
    EXPECT_EQ(failure(source("override val altNameSelector = \"a\"\noverride fun imageRequest() = 1")),
              "notConfigurationCandidate");
    // The MadaraNoAjax supertype is refused even with a selector literal the parser could read.
    EXPECT_EQ(failure({{"A.kt", "class A : MadaraNoAjax {\noverride val altNameSelector = \"a\"\n}"}}),
              "notConfigurationCandidate");
    // The profile's own errors surface as they are.
    EXPECT_EQ(failure({{"A.kt", "class A : HttpSource {}"}}), "noMadaraClass");
    EXPECT_EQ(failure({}), "noInput");

    // The theme class may be in a later file.
    const std::vector<MihonSourceInput> twoFiles = {
        {"A.kt", "class Helper : Interceptor {\n    override val altNameSelector = \"no\"\n}\n"},
        {"B.kt", "class Site : Madara(\"S\", \"https://s.test\", \"en\") {\n    override val altNameSelector = \"yes\"\n}\n"},
    };
    // The Helper class in A.kt also overrides altNameSelector, yet the result is "yes", so only
    // the body of the Madara class is read.
    EXPECT_EQ(MadaraSelectorConfigurationParser().parse(twoFiles).alternativeTitles, "yes");
}

}  // namespace
}  // namespace karvel
