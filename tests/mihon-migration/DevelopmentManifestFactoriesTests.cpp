/*
 * Tests for the factories that turn a conversion draft into an unsigned development manifest.
 * Every draft comes from the `draft` helper: MadaraBaselineDefinitionFactory with the standard
 * selector set and the language fixed to "en". MadaraDevelopmentManifestFactory turns such a draft
 * into a manifest, checked against a literal JSON, the app's manifest validator and several base
 * URLs. MangaThemesiaDevelopmentManifestFactory takes a draft paired with KeiyoushiSourceMetadata
 * and fills only the draft's missing name, language and base URL from that metadata. Failures are
 * compared by the name that `testing::failureOf` returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CLITestSupport.h"
#include "contract/AppConfiguration.h"
#include "mihon-migration/MadaraBaselineDefinitionFactory.h"
#include "mihon-migration/MadaraDevelopmentManifestFactory.h"
#include "mihon-migration/MangaThemesiaDevelopmentManifestFactory.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

// The language is always "en" here, and the URL is dereferenced straight after parsing, so every
// base passed in must be a URL that parses.
MihonConversionDraft draft(const std::string& name, const std::string& baseURL) {
    return MadaraBaselineDefinitionFactory().make(name, "en", *URL::parse(baseURL),
                                                  MadaraSelectorConfiguration::standard());
}

const char* const exampleManifest = R"({
  "manifestVersion" : 1,
  "id" : "development.en.examplescans",
  "name" : "Example Scans",
  "developer" : "Local migration health check",
  "version" : "0.0.1",
  "apiVersion" : "1.0.0",
  "minAppVersion" : "1.0.0",
  "languages" : ["en"],
  "content" : {"rating" : "adult", "minimumAge" : 18, "containsAdultContent" : true},
  "allowedDomains" : ["example.com"],
  "capabilities" : ["network"],
  "implementation" : "declarative",
  "homepageURL" : "https://example.com/",
  "sourceURL" : "https://example.com/.well-known/tessarine-development-source",
  "integrityHash" : "0000000000000000000000000000000000000000000000000000000000000000",
  "signingIdentity" : {
    "keyID" : "local-development-only",
    "algorithm" : "Ed25519",
    "signature" : "unsigned-development-draft"
  }
})";

TEST(MadaraDevelopmentManifestFactory, MakesAnUnsignedDevelopmentManifest) {
    const auto manifest = MadaraDevelopmentManifestFactory().make(draft("Example Scans", "https://example.com/"));
    // Both sides are written back out with writePrettyJSON, so the literal's own key order and
    // spacing do not matter.
    EXPECT_EQ(writePrettyJSON(manifest.toJSON()), writePrettyJSON(readJSON(exampleManifest)));
    EXPECT_FALSE(manifest.maxAppVersion);
    // It passes the validator of the live checks on its own terms.
    const ManifestValidator validator = appManifestValidator();
    // failureOf returns "<no error>" when the closure throws nothing.
    EXPECT_EQ(testing::failureOf([&] { validator.validate(manifest); }), "<no error>");
}

TEST(MadaraDevelopmentManifestFactory, PutsTheSourcePathUnderTheBase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"https://x.test/manga", "https://x.test/manga/.well-known/tessarine-development-source"},
        {"https://x.test/manga/", "https://x.test/manga/.well-known/tessarine-development-source"},
        {"https://x.test", "https://x.test/.well-known/tessarine-development-source"},
        {"https://x.test:8443/a/b", "https://x.test:8443/a/b/.well-known/tessarine-development-source"},
    };
    for (const auto& [base, expected] : cases) {
        const auto manifest = MadaraDevelopmentManifestFactory().make(draft("Example Scans", base));
        EXPECT_EQ(manifest.sourceURL.text(), expected);
        EXPECT_EQ(manifest.homepageURL.text(), base);
    }
}

TEST(MadaraDevelopmentManifestFactory, RefusesIncompleteOrInvalidDrafts) {
    const auto complete = draft("Example Scans", "https://example.com/");
    // Copies the complete draft, lets the given lambda clear one field of its manifestDraft, and
    // returns the name of the failure that make then throws.
    const auto without = [&](auto erase) {
        auto incomplete = complete;
        erase(incomplete.manifestDraft);
        return testing::failureOf([&] { MadaraDevelopmentManifestFactory().make(incomplete); });
    };
    // A missing base URL, name or language each gives the same incompleteDraft failure.
    EXPECT_EQ(without([](MihonManifestDraft& d) { d.baseURL.reset(); }), "incompleteDraft");
    EXPECT_EQ(without([](MihonManifestDraft& d) { d.name.reset(); }), "incompleteDraft");
    EXPECT_EQ(without([](MihonManifestDraft& d) { d.language.reset(); }), "incompleteDraft");
    // The baseline keeps a name's spaces; the manifest rules refuse them.
    EXPECT_EQ(testing::failureOf([&] { MadaraDevelopmentManifestFactory().make(draft(" Example Scans ", "https://example.com/")); }),
              "invalidName");
}

TEST(MangaThemesiaDevelopmentManifestFactory, FillsGapsFromTheMetadata) {
    // The fields in order are name, language, base URL, no content warning, and version code 3.
    const KeiyoushiSourceMetadata metadata{"Meta Name", "pt-BR", *URL::parse("https://meta.test/base"), std::nullopt, 3};
    MangaThemesiaGeneratedDraft generated{metadata, draft("Example Scans", "https://example.com/")};

    // A complete draft wins over the metadata.
    EXPECT_EQ(MangaThemesiaDevelopmentManifestFactory().make(generated),
              MadaraDevelopmentManifestFactory().make(generated.draft));

    // With only the language cleared, the language comes from the metadata while the name stays
    // the draft's. The Madara factory still refuses this same draft, which shows that the fill-in
    // happens in the MangaThemesia factory and not in the draft itself.
    generated.draft.manifestDraft.language.reset();
    auto manifest = MangaThemesiaDevelopmentManifestFactory().make(generated);
    EXPECT_EQ(manifest.languages, std::vector<std::string>{"pt-BR"});
    EXPECT_EQ(manifest.name, "Example Scans");
    EXPECT_EQ(testing::failureOf([&] { MadaraDevelopmentManifestFactory().make(generated.draft); }), "incompleteDraft");

    // Once the name and base are cleared as well, both come from the metadata, and the source path
    // is built under the metadata's base.
    generated.draft.manifestDraft.name.reset();
    generated.draft.manifestDraft.baseURL.reset();
    manifest = MangaThemesiaDevelopmentManifestFactory().make(generated);
    EXPECT_EQ(manifest.name, "Meta Name");
    EXPECT_EQ(manifest.homepageURL.text(), "https://meta.test/base");
    EXPECT_EQ(manifest.sourceURL.text(), "https://meta.test/base/.well-known/tessarine-development-source");
    // The identifier and the domains stay the draft's.
    EXPECT_EQ(manifest.id, "development.en.examplescans");
    EXPECT_EQ(manifest.allowedDomains, std::vector<std::string>{"example.com"});
}

TEST(MangaThemesiaGeneratedDraft, CodesAsJSON) {
    const KeiyoushiSourceMetadata metadata{"Meta", "en", *URL::parse("https://meta.test"), "NSFW", std::nullopt};
    const MangaThemesiaGeneratedDraft generated{metadata, draft("Example Scans", "https://example.com/")};
    const auto value = generated.toJSON();
    ASSERT_TRUE(value.find("metadata"));
    ASSERT_TRUE(value.find("draft"));
    EXPECT_EQ(*value.find("metadata"), metadata.toJSON());
    // Decoding the encoded value gives back an equal pair.
    EXPECT_EQ(MangaThemesiaGeneratedDraft::fromJSON(JSONField(value)), generated);
}

}  // namespace
}  // namespace karvel
