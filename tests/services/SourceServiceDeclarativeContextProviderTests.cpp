/*
 * Tests for the declarative context provider: how it renders preference values as text, how it
 * binds stored preferences to context names, and which checks it makes before it reads the store.
 * The last test runs a bound preference through a declarative source's search request. `Provider`
 * builds a new provider around one shared store on every `context` call, so values set on `store`
 * earlier in a test are seen by later calls.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ServicesTesting.h"
#include "declarative/DeclarativeSourceTesting.h"
#include "services/SourceServiceDeclarativeContextProvider.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::failure;
using testing::manifestFor;
using testing::TemporaryDirectory;

SourceManifest withPreferences() {
    return manifestFor("src.a", {SourceCapability::network, SourceCapability::preferences});
}

// Builds the whole description `failure` is expected to give for a parse failure that carries
// `details`, so each check compares the full error text.
std::string parseFailed(const std::string& details) { return R"(parseFailed(details: Optional(")" + details + "\"))"; }

struct Provider {
    // The store has no file path. Tests that need a store failing on read replace this pointer
    // before their first `context` call.
    std::shared_ptr<SourcePreferencesStore> store = std::make_shared<SourcePreferencesStore>(std::nullopt, 1);

    DeclarativeExecutionContext context(std::vector<PreferenceBinding> bindings,
                                        std::optional<std::string> sessionID = "session-1",
                                        const SourceManifest& manifest = withPreferences()) {
        // A new provider is built for each call. By default it has session "session-1" and a
        // manifest that declares the preferences capability.
        return SourceServiceDeclarativeContextProvider(store, std::move(bindings), std::move(sessionID))
            .context(manifest);
    }
};

// For example, numbered(2) gives {"c0","p0"} and {"c1","p1"}. No "p" key is ever stored, so these
// bindings count toward the limit but add nothing to the context.
std::vector<PreferenceBinding> numbered(int count) {
    std::vector<PreferenceBinding> bindings;
    for (int i = 0; i < count; ++i) bindings.push_back({"c" + std::to_string(i), "p" + std::to_string(i)});
    return bindings;
}

TEST(SourceServiceDeclarativeContextProvider, RendersValuesAsText) {
    const struct {
        PreferenceValue value;
        std::string text;
    } cases[] = {
        {PreferenceValue::integer(-5), "-5"},
        {PreferenceValue::integer(0), "0"},
        {PreferenceValue::integer(INT64_MIN), "-9223372036854775808"},
        {PreferenceValue::boolean(true), "true"},
        {PreferenceValue::boolean(false), "false"},
        {PreferenceValue::string("a b/€"), "a b/€"},
        {PreferenceValue::strings({"a", "b,c"}), "a,b,c"},
        {PreferenceValue::strings({"a", "b", "c"}), "a,b,c"},
        {PreferenceValue::strings({}), ""},
        {PreferenceValue::strings({"", ""}), ","},
    };
    // List values are joined with commas and nothing is escaped, so {"a","b,c"} and {"a","b","c"}
    // both give "a,b,c". An empty list gives "" and two empty strings give ",".
    for (const auto& c : cases) EXPECT_EQ(SourceServiceDeclarativeContextProvider::text(c.value), c.text) << c.text;
}

TEST(SourceServiceDeclarativeContextProvider, BindsStoredPreferencesToContextNames) {
    Provider p;
    p.store->set(PreferenceValue::string("eu"), "region", withPreferences());
    p.store->set(PreferenceValue::integer(3), "level", withPreferences());

    // Two names on one preference both get its text; an unstored one adds nothing.
    EXPECT_EQ(p.context({{"region", "region"}, {"area", "region"}, {"level", "level"}, {"missing", "none"}}),
              (DeclarativeExecutionContext{{{"region", "eu"}, {"area", "eu"}, {"level", "3"}}, "session-1"}));

    // A name that already holds a value cannot be bound again, whether or not
    // the second preference is stored; an unstored first one leaves it free.
    EXPECT_EQ(failure([&] { p.context({{"x", "region"}, {"x", "level"}}); }),
              parseFailed("Duplicate preference context key"));
    EXPECT_EQ(failure([&] { p.context({{"x", "region"}, {"x", "none"}}); }),
              parseFailed("Duplicate preference context key"));
    // With no session ID the context carries none. Binding "x" first to the unstored "none" leaves
    // "x" free, so the later "level" binding fills it.
    EXPECT_EQ(p.context({{"x", "none"}, {"x", "level"}}, std::nullopt),
              (DeclarativeExecutionContext{{{"x", "3"}}, std::nullopt}));
}

TEST(SourceServiceDeclarativeContextProvider, HoldsBindingsToTheLimitBeforeAskingTheStore) {
    TemporaryDirectory directory;
    // This file makes the store report invalidData when it is read, as the empty-bindings call
    // below shows. The 65-binding call therefore proves the count is checked before the store is
    // read.
    const std::string path = directory.write("values.json", R"({"schemaVersion":2,"values":{}})");
    Provider broken;
    broken.store = std::make_shared<SourcePreferencesStore>(path, 100'000);
    EXPECT_EQ(failure([&] { broken.context(numbered(65)); }), parseFailed("Too many preference bindings"));
    EXPECT_EQ(failure([&] { broken.context({}); }), "invalidData");

    Provider p;
    // Exactly 64 bindings are accepted. None of their keys is stored, so the context holds only
    // the session.
    EXPECT_EQ(p.context(numbered(64)), (DeclarativeExecutionContext{{}, "session-1"}));
    const SourceManifest plain = manifestFor("src.a", {SourceCapability::network});
    // A manifest without the preferences capability is accepted while there are no bindings; a
    // single binding turns it into capabilityNotDeclared.
    EXPECT_EQ(p.context({}, "s", plain), (DeclarativeExecutionContext{{}, "s"}));
    EXPECT_EQ(failure([&] { p.context({{"a", "k"}}, "s", plain); }),
              "policyViolation(SourceAPI.PolicyViolation.capabilityNotDeclared(SourceAPI.SourceCapability.preferences))");
    // A preference key that starts with a dot is rejected as an invalid key.
    EXPECT_EQ(failure([&] { p.context({{"a", ".k"}}); }), parseFailed("Invalid source preference key"));
}

TEST(SourceServiceDeclarativeContextProvider, AUsersChoiceReachesADeclarativeSourcesRequests) {
    auto store = std::make_shared<SourcePreferencesStore>(std::nullopt, 1);
    SourceManifest manifest = testing::testManifest();
    manifest.capabilities.insert(SourceCapability::preferences);
    store->set(PreferenceValue::string("eu"), "region", manifest);

    JSONValue definition = testing::baseDefinition();
    // The "{region}" placeholder in the endpoint is filled from the context name "region".
    testing::setJSON(definition, "search.endpoint.url", R"("https://example.com/{region}/search")");
    auto network = std::make_shared<testing::FakeSourceNetwork>();
    network->answer("https://example.com/eu/search?q=One", R"({"items":[{"id":"m1","title":"One"}]})");
    DeclarativeMangaSource source(
        manifest, testing::decodeDefinition(definition), network, AppOwnedDocumentParser(DocumentParserLimits{}),
        std::make_shared<SourceServiceDeclarativeContextProvider>(
            store, std::vector<PreferenceBinding>{{"region", "region"}}, std::nullopt));
    EXPECT_EQ(source.search("One", {}, 1).items.size(), 1u);
    // The fake network answers only the URL with "eu" filled in, and this check confirms it was
    // the only request.
    EXPECT_EQ(network->keys(), std::vector<std::string>{"https://example.com/eu/search?q=One"});
}

}  // namespace
}  // namespace karvel
