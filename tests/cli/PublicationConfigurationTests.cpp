/*
 * Tests the publication settings in four areas: checks on the public base address and allowed
 * domains, JSON decoding and encoding, project path resolution, and landing-page HTML escaping.
 * The `configuration` helper fills every other field with fixed values, so each validation case
 * changes only the address and the domain list. `failureOf` runs a block and returns the message
 * it throws, or "<no error>" when nothing is thrown.
 */
#include <gtest/gtest.h>

#include "cli/CLITestSupport.h"
#include "cli/PublicationConfiguration.h"
#include "cli/PublicationLandingPage.h"
#include "platform/Files.h"
#include "platform/JSONDecoding.h"

namespace karvel::cli {
namespace {

using testing::failureOf;

// Expected for a rejected address: plain http, a user with or without a password, a fragment (even
// an empty one), the replace-me.invalid placeholder, or malformed text such as "https:/repo".
const std::string badAddress =
    "publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment";
const std::string badDomains =
    "allowedDomains must be sorted, lowercase, unique host names and include the public host";

// Only the address and domains vary; output directory, repository and source fields are constant
// so they never cause a validation failure.
PublicationConfiguration configuration(const std::string& address, std::vector<std::string> domains) {
    PublicationConfiguration result;
    result.publicBaseURL = *URL::parse(address);
    result.outputDirectory = "public";
    result.repository = {"demo.repo", "Demo Operator", "demo-repository-key", "private/repository.key",
                         std::move(domains), std::nullopt};
    result.source = {"manifest.json", "source.json", "private/source.key", std::nullopt, std::nullopt};
    return result;
}

// The address is checked before the domains: the http case with the bad domain list {"B"} still
// reports badAddress. An address with an upper-case scheme and host, a port and a query is
// accepted when the lower-case host is in the list, so the host is compared case-insensitively.
TEST(PublicationConfiguration, ValidatesTheAddressBeforeTheDomains) {
    const struct {
        std::string address;
        std::vector<std::string> domains;
        std::string failure;
    } cases[] = {
        {"https://repo.example.org/", {"repo.example.org"}, "<no error>"},
        {"HTTPS://Repo.Example.org:8443/dist?x=1", {"a.example", "repo.example.org"}, "<no error>"},
        {"http://repo.example.org/", {"repo.example.org"}, badAddress},
        {"https://user@repo.example.org/", {"repo.example.org"}, badAddress},
        {"https://user:pw@repo.example.org/", {"repo.example.org"}, badAddress},
        {"https://repo.example.org/#x", {"repo.example.org"}, badAddress},
        {"https://repo.example.org/#", {"repo.example.org"}, badAddress},
        {"https://REPLACE-ME.invalid/", {"replace-me.invalid"}, badAddress},
        {"https:/repo", {"repo.example.org"}, badAddress},
        {"http://repo.example.org/", {"B"}, badAddress},
        {"https://repo.example.org/", {"repo.example.org", "a.example"}, badDomains},
        {"https://repo.example.org/", {"repo.example.org", "repo.example.org"}, badDomains},
        {"https://repo.example.org/", {"Repo.example.org"}, badDomains},
        {"https://repo.example.org/", {"", "repo.example.org"}, badDomains},
        {"https://repo.example.org/", {"a.example", "b.example"}, badDomains},
        {"https://repo.example.org/", {}, badDomains},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.address);
        EXPECT_EQ(failureOf([&] { configuration(test.address, test.domains).validate(); }), test.failure);
    }
}

// Unknown keys such as "extra" and "other" are skipped. A null feedbackURL or filters reads the
// same as an absent key, so the helper's nullopt fields match. The encoded form must decode back
// to an equal value.
TEST(PublicationConfiguration, ReadsOptionalKeysAsAbsentOrNullAndIgnoresUnknownOnes) {
    const std::string text = R"({"schemaVersion":2,"publicBaseURL":"https://repo.example.org/","outputDirectory":"public",
        "extra":1,
        "repository":{"id":"demo.repo","operatorName":"Demo Operator","keyID":"demo-repository-key",
                      "privateKey":"private/repository.key","allowedDomains":["repo.example.org"],"feedbackURL":null},
        "source":{"manifest":"manifest.json","payload":"source.json","privateKey":"private/source.key",
                  "icon":"icon.png","filters":null,"other":true}})";
    const auto read = decodeJSON(text, PublicationConfiguration::fromJSON);
    PublicationConfiguration expected = configuration("https://repo.example.org/", {"repo.example.org"});
    expected.schemaVersion = 2;
    expected.source.icon = "icon.png";
    EXPECT_EQ(read, expected);
    EXPECT_EQ(decodeJSON(read.encoded(), PublicationConfiguration::fromJSON), read);
    EXPECT_NE(failureOf([] { decodeJSON(R"({"schemaVersion":1})", PublicationConfiguration::fromJSON); }),
              "<no error>");
}

// A path is resolved against the project by text alone. "../proj" comes back to the project itself
// and is accepted. "/home/dev/project/m.json" starts with the project's characters but is refused,
// so containment is checked by whole path components, not by string prefix.
TEST(PublicationConfiguration, KeepsEveryPathInsideTheProjectByText) {
    const std::string project = "/home/dev/proj";
    const struct {
        std::string path;
        std::string resolved;  // empty: refused
    } cases[] = {
        {"manifest.json", "/home/dev/proj/manifest.json"},
        {"./a/../manifest.json", "/home/dev/proj/manifest.json"},
        {"a/b/../../c", "/home/dev/proj/c"},
        {".", "/home/dev/proj"},
        {"/home/dev/proj/private/k", "/home/dev/proj/private/k"},
        {"../proj2/m.json", ""},
        {"../proj", "/home/dev/proj"},
        {"/home/dev/project/m.json", ""},
        {"/etc/passwd", ""},
        {"a/../../x", ""},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        // An empty expected result marks a refused path; the message ends with the path as given,
        // not the resolved one.
        if (test.resolved.empty()) {
            EXPECT_EQ(failureOf([&] { resolveProjectPath(test.path, project); }),
                      "publication path must stay inside the project directory: " + test.path);
        } else {
            EXPECT_EQ(resolveProjectPath(test.path, project), test.resolved);
        }
    }
}

// Relative paths are joined to the base. Doubled slashes and "." are dropped, a trailing slash is
// removed, ".." above the root stays at "/", and an empty path gives the base without its slash.
TEST(NormalizedPaths, ResolveDotsByTextAgainstTheBase) {
    EXPECT_EQ(normalizedPath("proj/orvane-publish.json", "/work"), "/work/proj/orvane-publish.json");
    EXPECT_EQ(normalizedPath("/a//b/./c/", "/work"), "/a/b/c");
    EXPECT_EQ(normalizedPath("../../..", "/work"), "/");
    EXPECT_EQ(normalizedPath("", "/work/x/"), "/work/x");
}

// Ampersands are escaped first, so an existing "&amp;" becomes "&amp;amp;" and is not left alone.
// The page escapes the title, heading, link targets and link labels, begins with the doctype and
// has no final newline.
TEST(LandingPage, EscapesAmpersandsFirstAndLeavesApostrophes) {
    EXPECT_EQ(escapeHTML(R"(A&B "<x>" it's &amp;)"), "A&amp;B &quot;&lt;x&gt;&quot; it's &amp;amp;");
    const std::string page = publicationLandingPage("O'Neil & <Co>", "orvane://r?a=1&b=2", "orvane://s", "Src \"1\"");
    EXPECT_NE(page.find("<title>O'Neil &amp; &lt;Co&gt; for Orvane</title>\n<style>"), std::string::npos);
    EXPECT_NE(page.find("<h1>O'Neil &amp; &lt;Co&gt;</h1>\n"), std::string::npos);
    EXPECT_NE(page.find(R"(<a href="orvane://r?a=1&amp;b=2">Add repository to Orvane</a>)"), std::string::npos);
    EXPECT_NE(page.find(R"(<a href="orvane://s">Install Src &quot;1&quot;</a>)" "\n</html>"), std::string::npos);
    EXPECT_TRUE(page.starts_with("<!doctype html>\n<html lang=\"en\">"));
    EXPECT_FALSE(page.ends_with("\n"));
}

}  // namespace
}  // namespace karvel::cli
