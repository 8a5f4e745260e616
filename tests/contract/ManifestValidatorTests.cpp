/*
 * Tests ManifestValidator as appManifestValidator configures it. Each case applies one JSON change
 * to the fixture manifest, decodes it, validates it, and compares the thrown error's description,
 * or "valid", with the expectation. Cases that break two rules at once pin which check runs first.
 * validateStructure is checked to skip API compatibility while still rejecting an unsupported
 * manifest version.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "contract/AppConfiguration.h"
#include "contract/ManifestFixture.h"
#include "contract/ManifestValidator.h"

namespace karvel {
namespace {

using testing::manifestFixture;
using Change = std::function<void(JSONValue&)>;

// The configuration of the manifest command.
const ManifestValidator validator = appManifestValidator();

// The version-gate cases below rely on these values: manifest version 1 only, API 1.1.0 and app
// 1.0.0.
TEST(ManifestValidator, ThisBuildAcceptsManifestVersionOneForAPIOneOneAsAppOneZero) {
    EXPECT_EQ(validator.supportedManifestVersions.lowest, 1);
    EXPECT_EQ(validator.supportedManifestVersions.highest, 1);
    EXPECT_EQ(validator.supportedAPIVersion, SemanticVersion(1, 1, 0));
    EXPECT_EQ(validator.appVersion, SemanticVersion(1, 0, 0));
}

/// "valid", or the description of the error `validate` throws.
std::string outcome(const Change& change, bool structureOnly = false) {
    // Only ManifestValidationError is caught, so a change that makes the fixture fail to decode
    // escapes and fails the test instead of yielding an outcome.
    const auto manifest = manifestFixture(change);
    try {
        if (structureOnly) {
            validator.validateStructure(manifest);
        } else {
            validator.validate(manifest);
        }
    } catch (const ManifestValidationError& error) {
        return error.description();
    }
    return "valid";
}

JSONValue texts(const std::vector<std::string>& values) {
    JSONValue::Array array;
    for (const auto& value : values) array.emplace_back(value);
    return JSONValue(std::move(array));
}

// The key and value are captured by copy, so the Change can be stored in a Case and run later on a
// fresh fixture.
Change set(std::string key, JSONValue value) {
    return [key, value](JSONValue& m) { m.set(key, value); };
}
Change setContent(JSONValue content) { return set("content", std::move(content)); }
// The signing identity object is copied, edited and written back whole. The result of find is
// dereferenced, so the fixture must contain signingIdentity.
Change setSigning(std::string key, std::string value) {
    return [key, value](JSONValue& m) {
        auto identity = *m.find("signingIdentity");
        identity.set(key, value);
        m.set("signingIdentity", identity);
    };
}

struct Case {
    const char* name;
    Change change;
    std::string expected;
};

// Every case decodes its own fixture copy, so changes never accumulate. The case name is printed
// on failure.
void expectOutcomes(const std::vector<Case>& cases) {
    for (const auto& c : cases) EXPECT_EQ(outcome(c.change), c.expected) << c.name;
}

TEST(ManifestValidatorTests, IdentifierNameAndDeveloper) {
    // The letter is three UTF-8 bytes. 42 of them make 126 bytes, and 43 make 129, placing the
    // name limit in bytes between those two.
    const std::string threeByteLetter = "\xe3\x81\x82";
    std::string name42, name43;
    for (int i = 0; i < 42; ++i) name42 += threeByteLetter;
    name43 = name42 + threeByteLetter;
    // Identifiers accept lower-case letters, digits, dots and inner dashes, up to 128 bytes. Upper
    // case, empty dot runs, edge dashes and a trailing line feed are rejected. Names reject
    // leading or trailing Unicode spaces and inner line breaks or NUL, but keep an inner tab or
    // escape.
    expectOutcomes({
        {"fixture", {}, "valid"},
        {"id with dash", set("id", "my-source.mirror2"), "valid"},
        {"id upper case", set("id", "My.Source"), "invalidIdentifier"},
        {"id empty run", set("id", "a..b"), "invalidIdentifier"},
        {"id leading dash", set("id", "-a"), "invalidIdentifier"},
        {"id trailing dash", set("id", "a-"), "invalidIdentifier"},
        {"id trailing line feed", set("id", "en.example\n"), "invalidIdentifier"},
        {"id of 128", set("id", std::string(128, 'a')), "valid"},
        {"id of 129", set("id", std::string(129, 'a')), "invalidIdentifier"},
        {"invalid id hides missing languages",
         [](JSONValue& m) {
             // The invalid identifier is reported even though the languages are also missing, so
             // the identifier is checked before the languages.
             m.set("id", "My.Source");
             m.set("languages", JSONValue::emptyArray());
         },
         "invalidIdentifier"},
        {"name leading space", set("name", " Example"), "invalidName"},
        {"name trailing no-break space", set("name", "Example\xc2\xa0"), "invalidName"},
        {"name trailing U+2028", set("name", "Example\xe2\x80\xa8"), "invalidName"},
        {"name inner line feed", set("name", "Ex\nample"), "invalidName"},
        {"name inner carriage return", set("name", "Ex\rample"), "invalidName"},
        {"name inner NUL", set("name", std::string("Ex\0ample", 8)), "invalidName"},
        {"name empty", set("name", ""), "invalidName"},
        {"name inner tab", set("name", "Ex\tample"), "valid"},
        {"name inner escape", set("name", "Ex\x1b" "ample"), "valid"},
        {"name of 126 bytes", set("name", name42), "valid"},
        {"name of 129 bytes", set("name", name43), "invalidName"},
        {"developer trailing tab", set("developer", "Dev\t"), "invalidDeveloper"},
    });
}

TEST(ManifestValidatorTests, Languages) {
    std::vector<std::string> many;
    // All 33 entries are the invalid "EN". The expected error is tooManyLanguages, which shows the
    // count limit of 32 is checked before any entry.
    for (int i = 0; i < 33; ++i) many.push_back("EN");
    // "en" then "EN" fails as invalid, while "pt-BR" passes, so case rules differ by subtag.
    // Duplicates are found regardless of case and reported with the later spelling. 35 bytes pass
    // and 36 fail, and underscores are rejected.
    expectOutcomes({
        {"none", set("languages", JSONValue::emptyArray()), "missingLanguages"},
        {"33 before any is examined", set("languages", texts(many)), "tooManyLanguages(maximum: 32)"},
        {"upper case", set("languages", texts({"en", "EN"})), "invalidLanguage(\"EN\")"},
        {"duplicate ignoring case", set("languages", texts({"en-US", "en-us"})), "duplicateLanguage(\"en-us\")"},
        {"regions", set("languages", texts({"pt-BR", "zh-Hant-TW"})), "valid"},
        {"36 bytes", set("languages", texts({"en-abcdefgh-abcdefgh-abcdefgh-abcdef"})),
         "invalidLanguage(\"en-abcdefgh-abcdefgh-abcdefgh-abcdef\")"},
        {"35 bytes", set("languages", texts({"en-abcdefgh-abcdefgh-abcdefgh-abcde"})), "valid"},
        {"underscore", set("languages", texts({"en_US"})), "invalidLanguage(\"en_US\")"},
    });
}

TEST(ManifestValidatorTests, Domains) {
    std::vector<std::string> many;
    // 65 distinct names is one over the limit of 64.
    for (int i = 0; i < 65; ++i) many.push_back("d" + std::to_string(i) + ".example.com");
    // Errors name the offending domain. An empty list is rejected with an empty domain text unless
    // the capabilities are replaced, as the last case does.
    expectOutcomes({
        {"65", set("allowedDomains", texts(many)), "tooManyDomains(maximum: 64)"},
        {"invalid", set("allowedDomains", texts({"example.com", "Example.org"})), "invalidDomain(\"Example.org\")"},
        {"duplicate", set("allowedDomains", texts({"example.com", "a.example.com", "example.com"})),
         "duplicateDomain(\"example.com\")"},
        {"network without domains", set("allowedDomains", JSONValue::emptyArray()), "invalidDomain(\"\")"},
        {"no network, no domains",
         [](JSONValue& m) {
             m.set("allowedDomains", JSONValue::emptyArray());
             m.set("capabilities", texts({"preferences"}));
         },
         "valid"},
    });
}

TEST(ManifestValidatorTests, ContentMetadata) {
    // minimumAge is left out of the content object when age is nullopt, so the absent-age cases
    // differ from any number.
    const auto content = [](const char* rating, std::optional<int> age, bool adult) {
        auto object = JSONValue::object({{"rating", rating}, {"containsAdultContent", adult}});
        if (age) object.set("minimumAge", *age);
        return setContent(object);
    };
    // An adult rating needs the flag and age 18. 17, a missing age or no flag fails. Mature must
    // not be flagged. Teen accepts 0 but not -1 or 19. An unknown rating fails.
    expectOutcomes({
        {"adult 18 flagged", content("adult", 18, true), "valid"},
        {"adult 17", content("adult", 17, true), "invalidContentMetadata"},
        {"adult without flag", content("adult", 18, false), "invalidContentMetadata"},
        {"adult without age", content("adult", std::nullopt, true), "invalidContentMetadata"},
        {"mature flagged", content("mature", std::nullopt, true), "invalidContentMetadata"},
        {"teen 19", content("teen", 19, false), "invalidContentMetadata"},
        {"teen -1", content("teen", -1, false), "invalidContentMetadata"},
        {"teen 0", content("teen", 0, false), "valid"},
        {"everyone", content("everyone", std::nullopt, false), "valid"},
        {"unknown", content("unknown", std::nullopt, false), "invalidContentMetadata"},
    });
}

TEST(ManifestValidatorTests, URLs) {
    expectOutcomes({
        {"upper-case scheme and host", set("homepageURL", "HTTPS://Example.COM/path?q=1#f"), "valid"},
        {"port", set("sourceURL", "https://example.org:8443/x"), "valid"},
        {"http", set("homepageURL", "http://example.com"), "insecureURL(\"http://example.com\")"},
        {"user name", set("homepageURL", "https://user@example.com"), "insecureURL(\"https://user@example.com\")"},
        {"password", set("sourceURL", "https://user:pw@example.com"), "insecureURL(\"https://user:pw@example.com\")"},
        {"IPv4 host", set("homepageURL", "https://1.2.3.4/"), "insecureURL(\"https://1.2.3.4/\")"},
        {"localhost", set("homepageURL", "https://localhost/"), "insecureURL(\"https://localhost/\")"},
        {"relative", set("sourceURL", "relative/path"), "insecureURL(\"relative/path\")"},
        {"no host", set("sourceURL", "https:/path"), "insecureURL(\"https:/path\")"},
        {"long", set("homepageURL", "https://example.com/" + std::string(4077, 'a')),
         "insecureURL(\"https://example.com/" + std::string(4077, 'a') + "\")"},
        {"4096 bytes", set("homepageURL", "https://example.com/" + std::string(4076, 'a')), "valid"},
        {"universal link", set("universalLink", "ftp://example.com"), "insecureURL(\"ftp://example.com\")"},
        {"homepage before source",
         [](JSONValue& m) {
             // Both URLs are insecure, but only the homepage is reported, so it is checked before
             // the source URL.
             m.set("homepageURL", "http://a.com");
             m.set("sourceURL", "http://b.com");
         },
         "insecureURL(\"http://a.com\")"},
    });
}

TEST(ManifestValidatorTests, HashesAndSigningIdentity) {
    // The value is 64 hex digits in mixed case, and exactly 64 are required. One trailing line
    // terminator (LF, CR LF or U+2029) is tolerated, but two or a leading one are not. Resource
    // hash failures use their own error case.
    const std::string hex64 = "0123456789ABCDEF0123456789abcdef0123456789abcdef0123456789abcdef";
    expectOutcomes({
        {"upper-case digits", set("integrityHash", hex64), "valid"},
        {"63 digits", set("integrityHash", hex64.substr(1)), "invalidIntegrityHash"},
        {"65 digits", set("integrityHash", hex64 + "0"), "invalidIntegrityHash"},
        {"final line feed", set("integrityHash", hex64 + "\n"), "valid"},
        {"final CR LF", set("integrityHash", hex64 + "\r\n"), "valid"},
        {"final U+2029", set("integrityHash", hex64 + "\xe2\x80\xa9"), "valid"},
        {"two line feeds", set("integrityHash", hex64 + "\n\n"), "invalidIntegrityHash"},
        {"leading line feed", set("integrityHash", "\n" + hex64), "invalidIntegrityHash"},
        {"icon hash", set("iconHash", "nope"), "invalidResourceHash"},
        {"filters hash", set("filtersHash", hex64 + "x"), "invalidResourceHash"},
        {"resource hashes", [hex64](JSONValue& m) {
             m.set("iconHash", hex64);
             m.set("filtersHash", hex64 + "\n");
         }, "valid"},
        {"1024-byte signature", setSigning("signature", std::string(1024, 's')), "valid"},
        {"1025-byte signature", setSigning("signature", std::string(1025, 's')), "invalidSigningIdentity"},
        {"empty signature", setSigning("signature", ""), "invalidSigningIdentity"},
        {"signature line feed", setSigning("signature", "a\nb"), "invalidSigningIdentity"},
        {"key id starting with dot", setSigning("keyID", ".key"), "invalidSigningIdentity"},
        {"key id of 129", setSigning("keyID", std::string(129, 'k')), "invalidSigningIdentity"},
        {"algorithm of 65", setSigning("algorithm", std::string(65, 'a')), "invalidSigningIdentity"},
        {"other algorithm name", setSigning("algorithm", "RSA-PSS"), "valid"},
    });
}

TEST(ManifestValidatorTests, VersionGates) {
    // With API 1.1.0 supported, 1.0.0 through 1.1.0 pass, while a higher minor or patch and any
    // other major fail. minAppVersion above 1.0.0 gives incompatibleApp. maxAppVersion below it
    // gives appTooNew, and equal to it passes.
    expectOutcomes({
        {"manifest version 2", set("manifestVersion", 2), "unsupportedManifestVersion(2)"},
        {"manifest version 0", set("manifestVersion", 0), "unsupportedManifestVersion(0)"},
        {"api 1.0.9", set("apiVersion", "1.0.9"), "valid"},
        {"api 1.0.0", set("apiVersion", "1.0.0"), "valid"},
        {"api 1.1.1", set("apiVersion", "1.1.1"), "incompatibleAPI"},
        {"api 1.2.0", set("apiVersion", "1.2.0"), "incompatibleAPI"},
        {"api 0.9.0", set("apiVersion", "0.9.0"), "incompatibleAPI"},
        {"api 2.0.0", set("apiVersion", "2.0.0"), "incompatibleAPI"},
        {"min app 1.0.1", set("minAppVersion", "1.0.1"), "incompatibleApp"},
        {"max app 0.9.9", set("maxAppVersion", "0.9.9"), "appTooNew"},
        {"max app 1.0.0", set("maxAppVersion", "1.0.0"), "valid"},
    });
    // Structure-only validation lets an API of 2.0.0 through, but the manifest version gate still
    // applies.
    EXPECT_EQ(outcome(set("apiVersion", "2.0.0"), /*structureOnly=*/true), "valid");
    EXPECT_EQ(outcome(set("manifestVersion", 2), /*structureOnly=*/true), "unsupportedManifestVersion(2)");
}

TEST(ManifestValidatorTests, ErrorsAreEqualWhenCaseAndValueAre) {
    using E = ManifestValidationError;
    // Texts compare by canonical equivalence, letter case counting.
    EXPECT_EQ(E::invalidLanguage("caf\u00e9"), E::invalidLanguage("cafe\u0301"));
    // Errors compare by case first and then by value. Equal text under different cases differs,
    // counts compare as numbers, and value-less cases are equal to themselves.
    EXPECT_EQ(E::insecureURL("https://\u00e9.example"), E::insecureURL("https://e\u0301.example"));
    EXPECT_NE(E::invalidLanguage("EN"), E::invalidLanguage("en"));
    EXPECT_NE(E::invalidDomain("a.com"), E::duplicateDomain("a.com"));
    EXPECT_NE(E::tooManyLanguages(32), E::tooManyLanguages(33));
    EXPECT_EQ(E::invalidDomain(""), E::invalidDomain(""));
    EXPECT_EQ(E(E::Kind::appTooNew), E(E::Kind::appTooNew));
}

}  // namespace
}  // namespace karvel
