/*
 * Tests the manifest command on the contract fixture. `checkManifest` loads the fixture, applies
 * one change through a `JSONValue` callback, writes the result to a temporary file and runs the
 * command on it. The valid case prints the identifier and normalized version; each broken case
 * must print only its error to stderr and exit with status 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>
#include <unistd.h>

#include "platform/JSONReader.h"
#include "platform/JSONValue.h"
#include "platform/JSONWriter.h"
#include "cli/CommandHarness.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::fixturePath;
using testing::readFile;
using testing::runKarvel;
using testing::TemporaryDirectory;

/// Runs `manifest` on the fixture m.json after `change`.
testing::CommandRun checkManifest(const std::function<void(JSONValue&)>& change) {
    auto json = readJSON(readFile(fixturePath("contract/m.json")));
    change(json);
    TemporaryDirectory directory;
    const auto path = directory.write("m.json", writeJSON(json, {.pretty = true}));
    return testing::runCommand({"manifest", path});
}

std::function<void(JSONValue&)> set(std::string key, JSONValue value) {
    // Captures key and value by copy, so the returned function can outlive the arguments it was
    // built from.
    return [key, value](JSONValue& m) { m.set(key, value); };
}

TEST(ManifestCommandTests, ConfirmsAValidManifest) {
    const auto result = runKarvel({"manifest", fixturePath("contract/m.json")});
    EXPECT_EQ(result.out, "valid manifest: en.example 1.0.0\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    // The version is printed in its MAJOR.MINOR.PATCH form.
    const auto prerelease = checkManifest(set("version", "01.2.0-rc.1"));
    EXPECT_EQ(prerelease.out, "valid manifest: en.example 1.2.0\n");
    EXPECT_EQ(prerelease.status, 0);
}

TEST(ManifestCommandTests, ReportsTheFirstBrokenRule) {
    JSONValue::Array many;
    // 33 entries, one past the maximum of 32 that the error reports; they are also all duplicates,
    // so the expected error shows the count is judged before duplicates.
    for (int i = 0; i < 33; ++i) many.emplace_back("en");
    struct Case {
        const char* name;
        std::function<void(JSONValue&)> change;
        std::string err;
    } cases[] = {
        {"api 1.2.0", set("apiVersion", "1.2.0"), "error: incompatibleAPI\n"},
        {"min app 1.0.1", set("minAppVersion", "1.0.1"), "error: incompatibleApp\n"},
        {"manifest version 2", set("manifestVersion", 2), "error: unsupportedManifestVersion(2)\n"},
        {"33 languages", set("languages", JSONValue(many)), "error: tooManyLanguages(maximum: 32)\n"},
        {"duplicate language", set("languages", JSONValue::array({"en-US", "en-us"})),
         "error: duplicateLanguage(\"en-us\")\n"},
        {"no domains", set("allowedDomains", JSONValue::emptyArray()), "error: invalidDomain(\"\")\n"},
        {"http homepage", set("homepageURL", "http://example.com"),
         "error: insecureURL(\"http://example.com\")\n"},
        {"name with leading space", set("name", " Example"), "error: invalidName\n"},
        {"bad id, no languages",
         [](JSONValue& m) {
             // Both the id and the languages are broken; the expected invalidIdentifier shows the
             // id is checked first.
             m.set("id", "My.Source");
             m.set("languages", JSONValue::emptyArray());
         },
         "error: invalidIdentifier\n"},
        {"max app 0.9.9", set("maxAppVersion", "0.9.9"), "error: appTooNew\n"},
        {"capability case", set("capabilities", JSONValue::array({"Network"})),
         "error: JSON decoding failed at capabilities[0]: unknown value \"Network\"\n"},
        {"unparsable version", set("version", "1.2"),
         "error: JSON decoding failed at version: Expected semantic version in MAJOR.MINOR.PATCH form\n"},
    };
    for (const auto& c : cases) {
        const auto result = checkManifest(c.change);
        EXPECT_EQ(result.out, "") << c.name;
        // Each case expects only the first broken rule, so a change in the order of checks changes
        // which message these cases see.
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

}  // namespace
}  // namespace karvel
