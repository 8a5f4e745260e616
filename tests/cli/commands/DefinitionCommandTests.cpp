/*
 * Tests the `definition` command, which checks a declarative definition file. Each case starts
 * from the d.json fixture, changes its JSON tree with the `edit`, `step` and `variant` helpers,
 * writes it to a temporary directory, and runs the command in-process. A valid file prints its
 * schema number. An invalid one prints only its first broken rule on standard error and exits with
 * status 1.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

using Change = std::function<void(JSONValue&)>;

/// Changes one member of an object in place.
void edit(JSONValue& object, const std::string& key, const Change& change) {
    // An absent member starts as a default value, so `edit` can also create members. The changed
    // copy replaces the original.
    JSONValue member = object.find(key) ? *object.find(key) : JSONValue();
    change(member);
    object.set(key, std::move(member));
}

// Builds a preflight step with a JSON endpoint and `outputs` extract entries named o0, o1 and so
// on. It is used to exceed the step and output limits.
JSONValue step(const std::string& id, int outputs) {
    JSONValue extract = JSONValue::emptyObject();
    for (int i = 0; i < outputs; ++i) extract.set("o" + std::to_string(i), JSONValue::object({{"path", "x"}}));
    return JSONValue::object({{"id", id},
                              {"endpoint", JSONValue::object({{"url", "https://example.com/token"}})},
                              {"format", "json"},
                              {"extract", extract}});
}

/// The fixture d.json at `version` with `change` applied.
std::string variant(int version, const Change& change = nullptr) {
    // schemaVersion is set before `change` runs, so a change can still override it, as the
    // "version as text" case does.
    auto json = readJSON(readFile(fixturePath("declarative/d.json")));
    json.set("schemaVersion", version);
    if (change) change(json);
    return writeJSON(json, {.pretty = true});
}

// The temporary directory lasts only for this call; the command has finished before it is removed.
testing::CommandRun checkDefinition(const std::string& document) {
    TemporaryDirectory directory;
    return testing::runCommand({"definition", directory.write("d.json", document)});
}

TEST(DefinitionCommandTests, ConfirmsAValidDefinition) {
    const auto result = runKarvel({"definition", fixturePath("declarative/d.json")});
    EXPECT_EQ(result.out, "valid declarative definition: schema 1\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);

    // The fixture is schema 1. scriptFallback, pageSize and maximumPages are accepted once the
    // version is 6.
    const auto six = checkDefinition(variant(6, [](JSONValue& d) {
        edit(d, "pages", [](JSONValue& pages) {
            pages.set("scriptFallback", JSONValue::object({{"marker", "run("},
                                                          {"records", "sources.0.images"},
                                                          {"imageURL", JSONValue::emptyObject()}}));
        });
        edit(d, "chapters", [](JSONValue& chapters) {
            chapters.set("pageSize", 100);
            chapters.set("maximumPages", 20);
        });
    }));
    EXPECT_EQ(six.out, "valid declarative definition: schema 6\n");
    EXPECT_EQ(six.err, "");
    EXPECT_EQ(six.status, 0);
}

TEST(DefinitionCommandTests, ReportsTheFirstBrokenRule) {
    struct Case {
        const char* name;
        std::string document;
        std::string err;
    } cases[] = {
        {"schema 7", variant(7), "error: unsupportedSchema(7)\n"},
        {"four steps in search", variant(2, [](JSONValue& d) {
             edit(d, "search", [](JSONValue& s) {
                 s.set("preflight", JSONValue::array({step("a", 1), step("b", 1), step("c", 1), step("d", 1)}));
             });
         }),
         "error: tooManyRequests(operation: \"search\", maximum: 4)\n"},
        {"17 outputs", variant(2, [](JSONValue& d) {
             edit(d, "manga", [](JSONValue& m) { m.set("preflight", JSONValue::array({step("s", 17)})); });
         }),
         "error: tooManyOutputs(step: \"s\", maximum: 16)\n"},
        {"output page in search", variant(2, [](JSONValue& d) {
             // A step with no outputs, so the only extracted output is the added "page".
             auto shadowing = step("s", 0);
             edit(shadowing, "extract", [](JSONValue& e) { e.set("page", JSONValue::object({{"path", "p"}})); });
             edit(d, "search", [&](JSONValue& s) { s.set("preflight", JSONValue::array({shadowing})); });
         }),
         "error: outputShadowsInput(\"page\")\n"},
        {"suffix at v2", variant(2, [](JSONValue& d) {
             edit(d, "pages", [](JSONValue& p) {
                 p.set("endpoint", JSONValue::object({{"urlValue", "next"}, {"urlValueSuffix", "pages.json"}}));
             });
         }),
         "error: requiresSchema6(feature: \"endpoint.urlValueSuffix\")\n"},
        {"33 query items", variant(4, [](JSONValue& d) {
             JSONValue items = JSONValue::emptyArray();
             for (int i = 0; i < 33; ++i) items.push(JSONValue::object({{"name", "q"}, {"value", "{query}"}}));
             edit(d, "search", [&](JSONValue& s) { edit(s, "endpoint", [&](JSONValue& e) { e.set("queryItems", items); }); });
         }),
         "error: invalidQueryItems\n"},
        {"trim with an argument", variant(2, [](JSONValue& d) {
             edit(d, "chapters", [](JSONValue& c) {
                 edit(c, "chapter", [](JSONValue& m) {
                     edit(m, "id", [](JSONValue& rule) {
                         rule.set("transforms", JSONValue::array({JSONValue::object({{"kind", "trim"}, {"argument", " "}})}));
                     });
                 });
             });
         }),
         "error: invalidTransform(DocumentParsing.ExtractionTransformKind.trim)\n"},
        {"updatesRequireLatest at v1", variant(1, [](JSONValue& d) { d.set("updatesRequireLatest", true); }),
         "error: requiresSchema6(feature: \"updatesRequireLatest needs both updates and latest\")\n"},
        {"no pages", variant(1, [](JSONValue& d) {
             JSONValue::Object members;
             // The object is rebuilt from every member except "pages", which gives the decoder its
             // missing-key error with the key path.
             for (const auto& member : d.object())
                 if (member.first != "pages") members.push_back(member);
             d = JSONValue::object(std::move(members));
         }),
         "error: JSON decoding failed at pages: missing key\n"},
        {"version as text", variant(1, [](JSONValue& d) { d.set("schemaVersion", "1"); }),
         "error: JSON decoding failed at schemaVersion: expected integer, found string\n"},
        {"not JSON", "{\"schemaVersion\": 1,", "error: JSON decoding failed: the data is not valid JSON\n"},
    };
    for (const auto& c : cases) {
        // Each case prints nothing on standard output and reports a single error line.
        const auto result = checkDefinition(c.document);
        EXPECT_EQ(result.out, "") << c.name;
        EXPECT_EQ(result.err, c.err) << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

// Zero operands and two operands both fail; only the start of the usage error is checked.
TEST(DefinitionCommandTests, TakesExactlyOneFile) {
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"definition"}, {"definition", fixturePath("declarative/d.json"), "extra"}}) {
        const auto result = runKarvel(arguments);
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.err.rfind("error: usage: karvel ", 0), 0u) << result.err;
        EXPECT_EQ(result.status, 1);
    }
}

}  // namespace
}  // namespace karvel
