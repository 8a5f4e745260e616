/*
 * Checks how a source manifest is decoded from JSON, written back and compared. Most tests start
 * from the shared fixture manifest. They may alter its JSON through a callback before decoding, so
 * one key can be changed and either the decoded value or the error text observed. readContent
 * decodes a bare content-metadata object. decodingFailure turns a decoding exception into its
 * description string, or into the sentinel "decoded" when nothing is thrown. Later tests cover the
 * enumeration raw-value tables, the self-hosted server wrapper and text equality.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/ManifestFixture.h"
#include "contract/SelfHostedServer.h"
#include "contract/SourceManifest.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

using testing::manifestFixture;

// Goes through the same decodeJSON entry point as the manifest, so bad input surfaces as
// JSONDecodingError here too.
SourceContentMetadata readContent(const std::string& json) {
    return decodeJSON(json, [](const JSONField& root) { return SourceContentMetadata::fromJSON(root); });
}

// Only JSONDecodingError is caught, so any other exception from the altered fixture still fails
// the calling test instead of becoming a string.
std::string decodingFailure(const std::function<void(JSONValue&)>& change) {
    try {
        manifestFixture(change);
    } catch (const JSONDecodingError& error) {
        return error.description();
    }
    return "decoded";
}

// Pins every field of the unaltered fixture, so tests that change one key can rely on all the
// others holding these values; every optional field starts absent.
TEST(SourceManifestTests, ReadsTheFixture) {
    const auto manifest = manifestFixture();
    EXPECT_EQ(manifest.manifestVersion, 1);
    EXPECT_EQ(manifest.id, "en.example");
    EXPECT_EQ(manifest.version, SemanticVersion(1, 0, 0));
    EXPECT_EQ(manifest.apiVersion, SemanticVersion(1, 1, 0));
    EXPECT_FALSE(manifest.maxAppVersion.has_value());
    EXPECT_EQ(manifest.languages, std::vector<std::string>{"en"});
    EXPECT_EQ(manifest.content.rating, ContentRating::everyone);
    EXPECT_FALSE(manifest.content.minimumAge.has_value());
    EXPECT_TRUE(manifest.content.descriptors.empty());
    EXPECT_EQ(manifest.capabilities, std::set<SourceCapability>{SourceCapability::network});
    EXPECT_EQ(manifest.implementation, SourceImplementation::declarative);
    EXPECT_EQ(manifest.homepageURL.text(), "https://example.com");
    EXPECT_FALSE(manifest.universalLink.has_value());
    EXPECT_FALSE(manifest.iconHash.has_value());
    EXPECT_FALSE(manifest.filtersHash.has_value());
    EXPECT_EQ(manifest.signingIdentity.keyID, "dev-key");
    EXPECT_EQ(manifest.signingIdentity.algorithm, "Ed25519");
}

// Absent optionals must be left out of the written JSON rather than written as null, so the output
// can equal the fixture's JSON exactly.
TEST(SourceManifestTests, WritesBackWhatItReadWithoutAbsentKeys) {
    const auto manifest = manifestFixture();
    const auto json = manifest.toJSON();
    for (const char* key : {"maxAppVersion", "universalLink", "iconHash", "filtersHash"}) {
        EXPECT_EQ(json.find(key), nullptr) << key;
    }
    // An empty descriptor list is also omitted inside the nested content object.
    EXPECT_EQ(json.find("content")->find("descriptors"), nullptr);
    // Compared with the raw fixture JSON, so any extra, renamed or null-valued key written by
    // toJSON fails here.
    EXPECT_EQ(json, testing::manifestFixtureJSON());
    EXPECT_EQ(SourceManifest::fromJSON(JSONField(json)), manifest);

    const auto full = manifestFixture([](JSONValue& m) {
        m.set("maxAppVersion", "2.0.0");
        m.set("universalLink", "https://example.com/open");
        m.set("iconHash", "abc");
        m.set("filtersHash", "def");
        // The duplicate cookies entry collapses because capabilities is held as a set, so the
        // written array has two entries, not three.
        m.set("capabilities", JSONValue::array({"cookies", "network", "cookies"}));
    });
    const auto written = full.toJSON();
    EXPECT_EQ(*written.find("maxAppVersion"), JSONValue("2.0.0"));
    // A set, written in declaration order.
    EXPECT_EQ(*written.find("capabilities"), JSONValue::array({"network", "cookies"}));
    // Decoding what was written yields an equal manifest, so every optional survives the round
    // trip once present.
    EXPECT_EQ(SourceManifest::fromJSON(JSONField(written)), full);
}

// Decoding checks JSON shape and value syntax only, and error texts name the failing path, down to
// array indexes such as capabilities[1].
TEST(SourceManifestTests, ReadsOnlyWhatTheShapeAllows) {
    EXPECT_EQ(decodingFailure([](JSONValue& m) {
                  // Raw values are case-sensitive: "network" at index 0 is accepted and "Network"
                  // at index 1 is reported.
                  m.set("capabilities", JSONValue::array({"network", "Network"}));
              }),
              "JSON decoding failed at capabilities[1]: unknown value \"Network\"");
    EXPECT_EQ(decodingFailure([](JSONValue& m) { m.set("version", "1.2"); }),
              "JSON decoding failed at version: Expected semantic version in MAJOR.MINOR.PATCH form");
    EXPECT_EQ(decodingFailure([](JSONValue& m) { m.set("homepageURL", "https://exa mple.com"); }),
              "JSON decoding failed at homepageURL: Invalid URL string.");

    // Each callback breaks one key's type or form: null for a required string, a fractional number
    // for an integer, an unknown enum value, a scalar where an array belongs, an object lacking a
    // member, and a version without three parts.
    const std::vector<std::function<void(JSONValue&)>> faults = {
        [](JSONValue& m) { m.set("id", nullptr); },
        [](JSONValue& m) { m.set("manifestVersion", 1.5); },
        [](JSONValue& m) { m.set("implementation", "Native"); },
        [](JSONValue& m) { m.set("languages", "en"); },
        [](JSONValue& m) { m.set("signingIdentity", JSONValue::object({{"keyID", "k"}})); },
        [](JSONValue& m) { m.set("maxAppVersion", "1"); },
    };
    // Only the failure is asserted, not its message; the index in the trace names the callback
    // that decoded by mistake.
    for (std::size_t i = 0; i < faults.size(); ++i) {
        EXPECT_NE(decodingFailure(faults[i]), "decoded") << "fault " << i;
    }

    // Shape only: rule breakers and relative references read.
    const auto loose = manifestFixture([](JSONValue& m) {
        // An empty id and an empty language list break no shape rule, so both decode as given.
        m.set("id", "");
        m.set("languages", JSONValue::emptyArray());
        m.set("homepageURL", "http://example.com");
        m.set("sourceURL", "relative/path");
        // An explicit null for an optional reads as absent, and an unknown key is ignored rather
        // than rejected.
        m.set("maxAppVersion", nullptr);
        m.set("unknownKey", 3);
    });
    // The relative reference is kept verbatim, with no base applied.
    EXPECT_EQ(loose.sourceURL.text(), "relative/path");
    EXPECT_FALSE(loose.maxAppVersion.has_value());
}

// Unknown strings are skipped and repeats kept once, in order of first appearance, but only the
// first sixteen elements are looked at: horror as the seventeenth entry after sixteen gores is not
// read, and drugs after sixteen unknown letters yields nothing.
TEST(SourceManifestTests, ContentDescriptorsAreReadLeniently) {
    struct Case {
        std::string descriptors;
        std::vector<ContentDescriptor> expected;
    } cases[] = {
        {R"(["gore", "x", "gore", "horror"])", {ContentDescriptor::gore, ContentDescriptor::horror}},
        {R"(["gore","gore","gore","gore","gore","gore","gore","gore",
             "gore","gore","gore","gore","gore","gore","gore","gore","horror"])",
         {ContentDescriptor::gore}},
        {R"(["a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p","drugs"])", {}},
        {"null", {}},
        {"[]", {}},
    };
    for (const auto& c : cases) {
        // Wraps the case's text as the descriptors value inside an otherwise valid content object.
        const auto content = readContent(R"({"rating":"teen","containsAdultContent":false,"descriptors":)" +
                                         c.descriptors + "}");
        EXPECT_EQ(content.descriptors, c.expected) << c.descriptors;
    }
    // An absent descriptors key reads as empty, the same as null or [].
    EXPECT_TRUE(readContent(R"({"rating":"teen","containsAdultContent":false})").descriptors.empty());

    // Leniency covers only unknown strings: a non-array value, a non-string element, a missing or
    // mistyped containsAdultContent, and a wrongly cased rating all throw.
    for (const std::string bad : {R"({"rating":"teen","containsAdultContent":false,"descriptors":"gore"})",
                                  R"({"rating":"teen","containsAdultContent":false,"descriptors":["gore",1]})",
                                  R"({"rating":"teen"})",
                                  R"({"rating":"teen","containsAdultContent":"false"})",
                                  R"({"rating":"Adult","containsAdultContent":false})"}) {
        EXPECT_THROW(readContent(bad), JSONDecodingError) << bad;
    }
    // A minimumAge given as null reads as absent.
    EXPECT_FALSE(
        readContent(R"({"rating":"teen","minimumAge":null,"containsAdultContent":false})").minimumAge);
}

// With no descriptors, toJSON omits the key; sorted keys make the expected text independent of
// writing order.
TEST(SourceManifestTests, ContentMetadataWritesDescriptorsOnlyWhenPresent) {
    SourceContentMetadata content{ContentRating::mature, 16, false, {}};
    EXPECT_EQ(writeJSON(content.toJSON(), {.sortedKeys = true}),
              R"({"containsAdultContent":false,"minimumAge":16,"rating":"mature"})");
    auto json = content.toJSON();
    EXPECT_EQ(SourceContentMetadata::fromJSON(JSONField(json)), content);

    // Descriptors are written in the order held, horror before gore, not sorted.
    content.descriptors = {ContentDescriptor::horror, ContentDescriptor::gore};
    EXPECT_EQ(*content.toJSON().find("descriptors"), JSONValue::array({"horror", "gore"}));
    json = content.toJSON();
    EXPECT_EQ(SourceContentMetadata::fromJSON(JSONField(json)), content);
}

// isExplicit holds for an adult rating or for the adult-content flag; a mature rating with minimum
// age 18 does not make it true.
TEST(SourceManifestTests, IsExplicit) {
    EXPECT_TRUE((SourceContentMetadata{ContentRating::adult, std::nullopt, false, {}}.isExplicit()));
    EXPECT_TRUE((SourceContentMetadata{ContentRating::teen, std::nullopt, true, {}}.isExplicit()));
    EXPECT_FALSE((SourceContentMetadata{ContentRating::mature, 18, false, {}}.isExplicit()));
}

// Raw values match exactly, case included, and the two all-lists fix the ends of the declaration
// order.
TEST(SourceManifestTests, EnumerationsReadOnlyTheirExactRawValues) {
    EXPECT_EQ(contentRatingFromRaw("Adult"), std::nullopt);
    EXPECT_EQ(contentRatingFromRaw("adult"), ContentRating::adult);
    EXPECT_EQ(sourceImplementationFromRaw("javaScript"), SourceImplementation::javaScript);
    EXPECT_EQ(sourceCapabilityFromRaw("webSession"), SourceCapability::webSession);
    EXPECT_EQ(contentDescriptorFromRaw("matureThemes"), ContentDescriptor::matureThemes);
    EXPECT_EQ(rawValue(allSourceCapabilities.back()), "selfHostedServer");
    EXPECT_EQ(rawValue(allContentDescriptors.front()), "violence");
}

// isCleartext is true for an http scheme in any case and false for https, other schemes and
// relative references; host() is lowercased and empty when the URL has none.
TEST(SourceManifestTests, SelfHostedServer) {
    // The parse result is dereferenced, so every literal here must parse as a URL, relative ones
    // included.
    const auto server = [](const std::string& url) { return SelfHostedServer{*URL::parse(url)}; };
    EXPECT_TRUE(server("HTTP://Media.Example.com:8080").isCleartext());
    EXPECT_EQ(server("HTTP://Media.Example.com:8080").host(), "media.example.com");
    EXPECT_FALSE(server("https://media.example.com").isCleartext());
    EXPECT_FALSE(server("httpx://media.example.com").isCleartext());
    EXPECT_FALSE(server("relative").isCleartext());
    EXPECT_EQ(server("file:/tmp/x").host(), "");

    // Decoding and writing keep the baseURL text exactly as given, path included.
    const auto read = decodeJSON(R"({"baseURL":"http://10.0.0.2/api"})",
                                 [](const JSONField& root) { return SelfHostedServer::fromJSON(root); });
    EXPECT_EQ(read.baseURL.text(), "http://10.0.0.2/api");
    EXPECT_EQ(read.toJSON(), JSONValue::object({{"baseURL", "http://10.0.0.2/api"}}));
}

// Names compare by canonical equivalence, so composed and decomposed spellings of one text are
// equal while a case difference still counts; a different sourceURL text also makes manifests
// unequal.
TEST(SourceManifestTests, EqualityComparesTextsByCanonicalEquivalence) {
    const auto composed = manifestFixture([](JSONValue& m) { m.set("name", "Caf\xc3\xa9"); });
    const auto decomposed = manifestFixture([](JSONValue& m) { m.set("name", "Cafe\xcc\x81"); });
    const auto upper = manifestFixture([](JSONValue& m) { m.set("name", "CAF\xc3\x89"); });
    EXPECT_EQ(composed, decomposed);
    EXPECT_NE(composed, upper);
    EXPECT_NE(manifestFixture(), manifestFixture([](JSONValue& m) { m.set("sourceURL", "https://example.com/source/"); }));
}

}  // namespace
}  // namespace karvel
