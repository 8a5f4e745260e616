/*
 * Tests how SourceRepositoryIndex decodes from and encodes to JSON, how SourceRepositorySummary
 * compares with a manifest, which rules RepositoryIndexValidator applies and in what order, and
 * the text of RepositoryIndexError descriptions. decodeIndex runs decodeJSON with the index's
 * fromJSON, so a decoding error names the JSON path where it failed. validationError turns the
 * validator's thrown error into an optional, so one table can list both failing and passing cases.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RepositoryIndexTestSupport.h"
#include "packaging/RepositoryIndexValidator.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::date;
using testing::indexOf;
using testing::url;
using testing::validEntry;

SourceRepositoryIndex decodeIndex(std::string_view text) {
    return decodeJSON(text, [](const JSONField& root) { return SourceRepositoryIndex::fromJSON(root); });
}

TEST(SourceRepositoryIndex, DecodesTheFixtureIgnoringUnknownKeys) {
    auto index = decodeIndex(testing::readFile(testing::fixturePath("packaging/index-v2.json")));
    EXPECT_EQ(index.schemaVersion, 2);
    EXPECT_EQ(index.generatedAt, date("2024-05-06T07:08:09Z"));
    ASSERT_EQ(index.entries.size(), 1u);
    const auto& entry = index.entries[0];
    // The offset is applied while decoding, so the fixture's local time equals the UTC instant
    // here.
    EXPECT_EQ(entry.publishedAt, date("2024-05-06T07:08:09Z"));  // written at +02:00
    EXPECT_EQ(entry.signingPublicKey->size(), 32u);
    ASSERT_TRUE(entry.summary);
    EXPECT_EQ(entry.summary->capabilities,
              (std::set<SourceCapability>{SourceCapability::network, SourceCapability::cookies}));
    EXPECT_EQ(entry.summary->iconURL, url("https://cdn.example.com/icon.png"));
    EXPECT_EQ(entry.summary->recommended, true);
    // The fixture also passes validation under the default limit of 5,000 entries.
    EXPECT_NO_THROW(RepositoryIndexValidator(5000).validate(index));
}

TEST(SourceRepositoryIndex, DecodingFailures) {
    // E is a placeholder for the entry text; no other capital E appears in base, so find('E')
    // locates it.
    std::string base = R"({"schemaVersion":1,"generatedAt":"2024-05-06T07:08:09Z","entries":[E]})";
    std::string entry =
        R"({"sourceID":"a.b","version":"1.0.0","packageURL":"https://x.example/p","integrityHash":"h",)"
        R"("signingKeyID":"k","publishedAt":"2024-05-06T07:08:09Z","summary":null})";
    // Inserts the entry, then replaces the first match of from with to. An empty from leaves the
    // valid baseline text.
    auto with = [&](std::string_view from, std::string_view to) {
        std::string text = base;
        text.replace(text.find('E'), 1, entry);
        if (!from.empty()) text.replace(text.find(from), from.size(), to);
        return text;
    };
    // An explicit null summary and a missing signingPublicKey both decode as empty optionals.
    auto decoded = decodeIndex(with("", ""));
    EXPECT_FALSE(decoded.entries.at(0).summary);
    EXPECT_FALSE(decoded.entries.at(0).signingPublicKey);

    struct Case {
        std::string text;
        std::string description;
    };
    std::vector<Case> cases = {
        {with("07:08:09Z\",\"entries", "07:08:09.5Z\",\"entries"),
         "JSON decoding failed at generatedAt: Expected date string to be ISO8601-formatted."},
        {with("07:08:09Z\",\"entries", "07:08:09\",\"entries"),
         "JSON decoding failed at generatedAt: Expected date string to be ISO8601-formatted."},
        {with("\"version\":\"1.0.0\"", "\"version\":\"1.0\""),
         "JSON decoding failed at entries[0].version: Expected semantic version in MAJOR.MINOR.PATCH form"},
        {with("https://x.example/p", "https://x example/p"), "JSON decoding failed at entries[0].packageURL: Invalid URL string."},
        {with("\"summary\":null", "\"signingPublicKey\":\"AAA\""),
         "JSON decoding failed at entries[0].signingPublicKey: invalid Base64 text"},
        {with("\"schemaVersion\":1", "\"schemaVersion\":\"1\""),
         "JSON decoding failed at schemaVersion: expected integer, found string"},
    };
    // A case that decodes without throwing is itself a failure. Otherwise the full description,
    // path included, must match exactly.
    for (const auto& c : cases) {
        try {
            decodeIndex(c.text);
            ADD_FAILURE() << c.text;
        } catch (const Error& error) {
            EXPECT_EQ(error.description(), c.description) << c.text;
        }
    }
}

TEST(SourceRepositoryIndex, WrittenForm) {
    SourceRepositoryEntry bare = validEntry();
    // With both optionals cleared, the expected text shows that they are left out rather than
    // written as null.
    bare.signingPublicKey.reset();
    bare.summary.reset();
    // Sorted keys and unescaped slashes make the text deterministic and keep URLs readable, so an
    // exact comparison is possible.
    std::string entryText = writeJSON(bare.toJSON(), {.sortedKeys = true, .unescapedSlashes = true});
    EXPECT_EQ(entryText,
              R"({"integrityHash":"44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a",)"
              R"("packageURL":"https://cdn.example.com/p.mangasource","publishedAt":"2024-05-06T07:08:09Z",)"
              R"("signingKeyID":"pub-1","sourceID":"dev.example.src","version":"1.0.0"})");

    SourceRepositoryIndex index = indexOf({bare});
    // Adding 0.999 still encodes as 07:08:09Z, so the fraction is truncated rather than rounded,
    // and that is why the decoded index differs from this one.
    index.generatedAt.secondsSince1970 += 0.999;
    EXPECT_EQ(index.encoded(), R"({"entries":[)" + entryText +
                                   R"(],"generatedAt":"2024-05-06T07:08:09Z","schemaVersion":2})");

    // Sets every optional summary field so that the round trip covers each of them.
    SourceRepositoryIndex whole = indexOf({validEntry(), bare});
    whole.entries[0].summary->recommended = false;
    whole.entries[0].summary->iconURL = url("https://cdn.example.com/i.png");
    whole.entries[0].summary->maxAppVersion = SemanticVersion(2, 0, 0);
    EXPECT_EQ(decodeIndex(whole.encoded()), whole);
    EXPECT_NE(decodeIndex(index.encoded()), index);  // the fraction is gone
    EXPECT_NE(whole.encoded().find(R"("capabilities":["network","cookies"])"), std::string::npos);
    EXPECT_NE(whole.encoded().find(R"("signingPublicKey":"a2tra2tra2tra2tra2tra2tra2tra2tra2tra2tra2s=")"),
              std::string::npos);
}

TEST(SourceRepositorySummary, MatchesOnlyTheManifestFacts) {
    SourceManifest manifest = testing::goldenManifest();
    // Icon URL and recommended exist only in the index, so they leave matches unchanged but still
    // count for equality, as the next line checks.
    SourceRepositorySummary summary(manifest, url("https://cdn.example.com/i.png"), true);
    EXPECT_TRUE(summary.matches(manifest));
    EXPECT_NE(summary, SourceRepositorySummary(manifest, std::nullopt, std::nullopt));

    struct Case {
        const char* name;
        std::function<void(SourceManifest&)> change;
        bool matches;
    };
    std::vector<Case> cases = {
        {"identity fields outside the summary",
         [](auto& m) {
             // The ID, version, icon hash and signature are not part of the summary, so changing
             // them still matches.
             m.id = "other.src";
             m.version = SemanticVersion(9, 9, 9);
             m.iconHash = "x";
             m.signingIdentity.signature = "y";
         },
         true},
        {"capability order is no order", [](auto& m) { m.capabilities = {SourceCapability::cookies, SourceCapability::network}; }, true},
        {"languages order", [](auto& m) { m.languages = {"en", "fr"}; }, false},
        {"domains order", [](auto& m) { m.allowedDomains = {"api.example.com", "example.com"}; }, false},
        {"maxAppVersion on the manifest only", [](auto& m) { m.maxAppVersion = SemanticVersion(2, 0, 0); }, false},
        {"universal link", [](auto& m) { m.universalLink = testing::url("https://example.com/u"); }, false},
        {"name", [](auto& m) { m.name = "Example"; }, false},
    };
    for (const auto& c : cases) {
        SourceManifest changed = manifest;
        c.change(changed);
        EXPECT_EQ(summary.matches(changed), c.matches) << c.name;
    }
    SourceRepositorySummary withMaximum = summary;
    withMaximum.maxAppVersion = SemanticVersion(2, 0, 0);
    // A maximum app version that only the summary has breaks the match, just as one that only the
    // manifest has does.
    EXPECT_FALSE(withMaximum.matches(manifest));
}

// Catches only RepositoryIndexError. Any other exception escapes and fails the calling test.
std::optional<RepositoryIndexError> validationError(const SourceRepositoryIndex& index,
                                                    std::int64_t maximum = 5000) {
    try {
        RepositoryIndexValidator(maximum).validate(index);
    } catch (const RepositoryIndexError& error) {
        return error;
    }
    return std::nullopt;
}

// Each case carries two faults, or sits at a boundary, to show which rule fires first.
TEST(RepositoryIndexValidator, RulesInOrder) {
    using K = RepositoryIndexError::Kind;
    auto insecure = validEntry();
    insecure.packageURL = url("http://cdn.example.com/p");
    auto badSummary = validEntry();
    badSummary.summary->languages = {"not a language"};
    auto nativeSummary = validEntry();
    nativeSummary.summary->implementation = SourceImplementation::native;
    // Native and nameless at once: the implementation check must come before the manifest rules.
    nativeSummary.summary->name = "";
    auto otherKey = validEntry("other.src");
    // Same key ID pub-1 as validEntry, but with different key bytes.
    otherKey.signingPublicKey = Bytes(32, 'z');
    auto sameKey = validEntry("other.src");

    struct Case {
        const char* name;
        SourceRepositoryIndex index;
        std::optional<RepositoryIndexError> expected;
        std::int64_t maximum = 5000;
    };
    std::vector<Case> cases = {
        {"empty, schema 1", indexOf({}, 1), std::nullopt},
        {"schema before count", indexOf({validEntry(), validEntry()}, 3),
         RepositoryIndexError::unsupportedSchema(3), 1},
        {"exactly the maximum", indexOf({validEntry()}), std::nullopt, 1},
        {"one over", indexOf({validEntry(), validEntry("b.src")}), RepositoryIndexError::tooManyEntries(1), 1},
        {"duplicate before URL", indexOf({validEntry(), insecure}),
         RepositoryIndexError::duplicateSourceVersion("dev.example.src", {1, 0, 0})},
        {"shared key", indexOf({validEntry(), sameKey}), std::nullopt},
        {"conflicting key", indexOf({validEntry(), otherKey}),
         RepositoryIndexError::withText(K::conflictingSigningPublicKey, "pub-1")},
        {"native before manifest rules", indexOf({nativeSummary}),
         RepositoryIndexError::unsupportedExternalImplementation("dev.example.src", SourceImplementation::native)},
        {"invalid language", indexOf({badSummary}),
         RepositoryIndexError::invalidSummary("dev.example.src",
                                              ManifestValidationError::invalidLanguage("not a language"))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validationError(c.index, c.maximum), c.expected) << c.name;
    }
}

TEST(RepositoryIndexError, Descriptions) {
    using K = RepositoryIndexError::Kind;
    std::vector<std::pair<RepositoryIndexError, std::string>> cases = {
        {RepositoryIndexError::unsupportedSchema(3), "unsupportedSchema(3)"},
        {RepositoryIndexError::tooManyEntries(5000), "tooManyEntries(maximum: 5000)"},
        {RepositoryIndexError::duplicateSourceVersion("dev.example.src", {1, 0, 0}),
         "duplicateSourceVersion(\"dev.example.src\", 1.0.0)"},
        {RepositoryIndexError::withText(K::insecurePackageURL, "http://x/p"), "insecurePackageURL(\"http://x/p\")"},
        {RepositoryIndexError::unsupportedExternalImplementation("a", SourceImplementation::native),
         "unsupportedExternalImplementation(\"a\", SourceAPI.SourceImplementation.native)"},
        {RepositoryIndexError::invalidSummary("a", ManifestValidationError::insecureURL("http://example.com")),
         "invalidSummary(\"a\", SourceAPI.ManifestValidationError.insecureURL(\"http://example.com\"))"},
    };
    // Descriptions use a case-name(arguments) form, with quoted strings, labelled counts and
    // nested errors.
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);
}

}  // namespace
}  // namespace karvel
