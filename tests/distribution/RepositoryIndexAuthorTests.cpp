/*
 * Checks the author that builds signed repository indexes. It verifies a publisher's signed
 * package under the author's API and app versions, checks the package and icon addresses and the
 * keys, and signs a compact JSON index with the repository key. updatedSignedIndex first verifies
 * an existing envelope as this repository's own. It then adds one entry in source-then-version
 * order and chooses a generation time later than the existing one. indexIn verifies each envelope
 * against the repository public key and decodes it, so tests read back what a client would accept.
 * Fixture pins the clock so outputs repeat.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cli/CLITestSupport.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryIndexAuthor.h"
#include "distribution/RepositoryIndexAuthoringError.h"
#include "distribution/RepositoryIndexSignatureVerifier.h"
#include "distribution/RepositoryIndexSigner.h"
#include "packaging/PackagingTestSupport.h"
#include "packaging/RepositoryIndexTestSupport.h"
#include "packaging/SourcePackageSigner.h"
#include "platform/JSONDecoding.h"

namespace karvel {
namespace {

using testing::failureOf;
using testing::date;
using testing::url;

// The repository identifier and key identifier every signed index in these tests is bound to.
const std::string repositoryID = "demo.repo";
const std::string keyID = "demo-repository-key";

Bytes repositorySeed() { return testing::rfcSeed(); }
/// The RFC 8032 test-2 seed signs the packages.
Bytes publisherSeed() { return testing::rfcSeed2(); }
// The public key matching the seed that signs every package below.
Bytes publisherKey() { return SourcePackageSigner().publicKey(publisherSeed()); }

// Signs the golden manifest with the given version and source identifier over a fixed payload, so
// packages differ only where a test asks.
SourcePackage package(SemanticVersion version = {1, 0, 0}, std::string sourceID = "en.example") {
    SourceManifest manifest = testing::goldenManifest();
    manifest.id = std::move(sourceID);
    manifest.version = version;
    return SourcePackageSigner().sign(manifest, R"({"schemaVersion":1})", std::nullopt, std::nullopt,
                                      publisherSeed());
}

const URL packageURL = url("https://repo.example.org/packages/en.example.mangasource");

SourceRepositoryIndex indexIn(const SignedRepositoryIndexEnvelope& envelope) {
    InMemoryTrustedRepositoryKeyStore store({{keyID, RepositoryIndexSigner().publicKey(repositorySeed())}});
    // The payload limit of 2,097,152 bytes is the same one the existing-index checks report.
    const Bytes payload = RepositoryIndexSignatureVerifier(store).verify(envelope, repositoryID, keyID, 2'097'152);
    return decodeJSON(payload, SourceRepositoryIndex::fromJSON);
}

struct Fixture {
    // A fixed clock; tests move it with set to choose what "now" means.
    FixedClock clock{date("2024-05-06T12:00:00Z")};
    // The golden manifest verifies under API version 1.1.0; a later case shows it fails under
    // 1.0.0.
    RepositoryIndexAuthor author{{.supportedAPIVersion = {1, 1, 0}, .appVersion = {1, 0, 0}}, clock};

    // The same date is used as generation time and as the entry's publication date.
    SignedRepositoryIndexEnvelope created(Date generatedAt = date("2024-05-06T12:00:00Z"),
                                          std::optional<bool> recommended = std::nullopt) const {
        return author.signedIndex(package(), packageURL, publisherKey(), repositoryID, keyID, repositorySeed(),
                                  generatedAt, generatedAt, std::nullopt, recommended);
    }

    SignedRepositoryIndexEnvelope updated(const SignedRepositoryIndexEnvelope& existing, SourcePackage added,
                                          std::optional<Date> generatedAt = std::nullopt) const {
        // Every added entry is published at 2024-05-07T00:00:00Z, which lets tests tell new
        // entries from the first one.
        RepositoryPackagePublication publication{std::move(added), packageURL, publisherKey(),
                                                 date("2024-05-07T00:00:00Z"), std::nullopt, std::nullopt};
        return author.updatedSignedIndex(existing, publication, repositoryID, keyID, repositorySeed(), generatedAt);
    }
};

TEST(RepositoryIndexAuthor, CreatesAOneEntryIndexWithWholeSecondDates) {
    Fixture f;
    // 0.9 seconds past the second, to show fractions are dropped rather than rounded up.
    const Date withFraction{date("2024-05-06T12:00:00Z").secondsSince1970 + 0.9};
    const auto envelope = f.created(withFraction, true);
    const auto payload = envelope.payload;
    EXPECT_NE(payload.find(R"("generatedAt":"2024-05-06T12:00:00Z")"), std::string::npos) << payload;
    EXPECT_NE(payload.find(R"("recommended":true)"), std::string::npos);
    // The payload is compact JSON with no newlines.
    EXPECT_EQ(payload.find('\n'), std::string::npos);
    // Slashes in addresses are written unescaped.
    EXPECT_NE(payload.find("https://repo.example.org/packages/"), std::string::npos) << "slashes as is";

    const auto index = indexIn(envelope);
    EXPECT_EQ(index.schemaVersion, 2);
    EXPECT_EQ(index.generatedAt, date("2024-05-06T12:00:00Z"));
    ASSERT_EQ(index.entries.size(), 1u);
    const auto& entry = index.entries[0];
    const auto signedPackage = package();
    EXPECT_EQ(entry.sourceID, "en.example");
    EXPECT_EQ(entry.version, (SemanticVersion{1, 0, 0}));
    EXPECT_EQ(entry.packageURL, packageURL);
    EXPECT_EQ(entry.integrityHash, signedPackage.manifest.integrityHash);
    // The entry takes its key identifier from the package manifest's signing identity.
    EXPECT_EQ(entry.signingKeyID, "pub-1");
    EXPECT_EQ(entry.signingPublicKey, publisherKey());
    EXPECT_EQ(entry.publishedAt, date("2024-05-06T12:00:00Z"));
    EXPECT_EQ(entry.summary, SourceRepositorySummary(signedPackage.manifest, std::nullopt, true));

    // Without the flag the summary has none, and the same inputs give the same bytes.
    const auto plain = f.created();
    EXPECT_EQ(plain.payload.find("recommended"), std::string::npos);
    // The same inputs produce byte-identical payloads.
    EXPECT_EQ(f.created().payload, plain.payload);
}

TEST(RepositoryIndexAuthor, ChecksThePublicationInOrder) {
    Fixture f;
    struct Case {
        const char* name;
        SourcePackage package;
        std::string packageURL;
        std::optional<std::string> iconURL;
        Bytes publisherKey;
        std::string repositoryID;
        std::string error;
    };
    auto otherSigner = package();
    // 64 bytes of 's' stand in place of the real signature, so signature verification must fail.
    otherSigner.manifest.signingIdentity.signature = base64Encode(Bytes(64, 's'));
    auto noKeyID = package();
    // A key identifier of "-k" is refused as invalidPublisherKey before any signature check.
    noKeyID.manifest.signingIdentity.keyID = "-k";
    // The order of checks is: package address, then icon address, then key format, then signature.
    // The repository identifier is checked only after the package passes. An upper-case scheme
    // with a query is accepted, while a fragment, user info, a missing host or plain http are not.
    const std::vector<Case> cases = {
        {"upper-case scheme and a query", package(), "HTTPS://repo.example.org/p?v=1", std::nullopt, publisherKey(),
         repositoryID, "<no error>"},
        {"https icon", package(), packageURL.text(), "https://repo.example.org/i.png", publisherKey(), repositoryID,
         "<no error>"},
        {"fragment", package(), "https://repo.example.org/p#x", std::nullopt, publisherKey(), repositoryID,
         "invalidPackageURL"},
        {"user", package(), "https://me@repo.example.org/p", std::nullopt, publisherKey(), repositoryID,
         "invalidPackageURL"},
        {"user and password", package(), "https://me:pw@repo.example.org/p", std::nullopt, publisherKey(),
         repositoryID, "invalidPackageURL"},
        {"no host", package(), "https:/p", std::nullopt, publisherKey(), repositoryID, "invalidPackageURL"},
        {"http", package(), "http://repo.example.org/p", std::nullopt, publisherKey(), repositoryID,
         "invalidPackageURL"},
        {"http icon", package(), packageURL.text(), "http://repo.example.org/i.png", publisherKey(), repositoryID,
         "invalidIconURL"},
        {"31-byte publisher key", package(), packageURL.text(), std::nullopt, Bytes(31, 'k'), repositoryID,
         "invalidPublisherKey"},
        {"bad manifest key identifier", noKeyID, packageURL.text(), std::nullopt, publisherKey(), repositoryID,
         "invalidPublisherKey"},
        {"another publisher's key", package(), packageURL.text(), std::nullopt, RepositoryIndexSigner().publicKey(repositorySeed()),
         repositoryID, "packageVerificationFailed"},
        {"broken signature", otherSigner, packageURL.text(), std::nullopt, publisherKey(), repositoryID,
         "packageVerificationFailed"},
        {"bad repository identifier only after the package", package(), packageURL.text(), std::nullopt,
         publisherKey(), "Demo", "invalidRepositoryID"},
    };
    for (const auto& c : cases) {
        std::optional<URL> icon;
        if (c.iconURL) icon = url(*c.iconURL);
        // "Now" serves as both generation time and publication date.
        const Date now = f.clock.now();
        EXPECT_EQ(failureOf([&] {
                      f.author.signedIndex(c.package, url(c.packageURL), c.publisherKey, c.repositoryID, keyID,
                                           repositorySeed(), now, now, icon, std::nullopt);
                  }),
                  c.error)
            << c.name;
    }

    // The manifest is verified under the author's versions.
    RepositoryIndexAuthor oldApp({.supportedAPIVersion = {1, 0, 0}, .appVersion = {1, 0, 0}}, f.clock);
    // The same package fails under an author that supports only API 1.0.0.
    EXPECT_EQ(failureOf([&] {
                  oldApp.signedIndex(package(), packageURL, publisherKey(), repositoryID, keyID, repositorySeed(),
                                     f.clock.now(), f.clock.now(), std::nullopt, std::nullopt);
              }),
              "packageVerificationFailed");
}

TEST(RepositoryIndexAuthor, AddsToAnIndexInSourceAndVersionOrder) {
    Fixture f;
    auto index = indexIn(f.updated(f.created(), package({1, 2, 0})));
    // Starts from an index holding 1.2.0 and adds 1.10.0. The result orders versions numerically,
    // so 1.2.0 comes before 1.10.0, which is not text order.
    index = indexIn(f.updated(f.author.signedIndex(package({1, 2, 0}), packageURL, publisherKey(), repositoryID,
                                                   keyID, repositorySeed(), f.clock.now(), f.clock.now(),
                                                   std::nullopt, std::nullopt),
                              package({1, 10, 0})));
    ASSERT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(index.entries[0].version, (SemanticVersion{1, 2, 0}));
    EXPECT_EQ(index.entries[1].version, (SemanticVersion{1, 10, 0}));
    EXPECT_EQ(index.entries[1].publishedAt, date("2024-05-07T00:00:00Z"));

    // "aa.example" sorts before "en.example", whose 1.0.0 and 2.0.0 follow in version order.
    auto three = indexIn(f.updated(f.updated(f.created(), package({1, 0, 0}, "aa.example")), package({2, 0, 0})));
    ASSERT_EQ(three.entries.size(), 3u);
    EXPECT_EQ(three.entries[0].sourceID, "aa.example");
    EXPECT_EQ(three.entries[1].version, (SemanticVersion{1, 0, 0}));
    EXPECT_EQ(three.entries[2].version, (SemanticVersion{2, 0, 0}));

    // Adding a source and version already in the index is refused.
    EXPECT_EQ(failureOf([&] { f.updated(f.created(), package()); }),
              "sourceVersionAlreadyPublished(\"en.example\", 1.0.0)");
}

TEST(RepositoryIndexAuthor, ChoosesAGenerationTimeThatIncreases) {
    Fixture f;
    const auto existing = f.created(date("2024-05-06T12:00:00Z"));
    struct Case {
        const char* name;
        Date now;
        std::optional<Date> given;
        std::string expected;
    };
    // The existing index is at 12:00:00. A later clock is used truncated to the second. A clock
    // that is behind, or inside the same second, gives the existing time plus one second. A given
    // time overrides the clock (set here to 2030) and is truncated to 12:00:05.
    const std::vector<Case> cases = {
        {"now, truncated", date("2024-05-06T12:30:00Z") , std::nullopt, "2024-05-06T12:30:00Z"},
        {"existing index an hour ahead", date("2024-05-06T11:00:00Z"), std::nullopt, "2024-05-06T12:00:01Z"},
        {"clock in the same second", Date{date("2024-05-06T12:00:00Z").secondsSince1970 + 0.5}, std::nullopt,
         "2024-05-06T12:00:01Z"},
        {"given, truncated", date("2030-01-01T00:00:00Z"),
         Date{date("2024-05-06T12:00:05Z").secondsSince1970 + 0.9}, "2024-05-06T12:00:05Z"},
    };
    for (const auto& c : cases) {
        // Moves the fixture clock so "now" differs per case.
        f.clock.set(c.now);
        EXPECT_EQ(formatISO8601(indexIn(f.updated(existing, package({1, 1, 0}), c.given)).generatedAt), c.expected)
            << c.name;
    }

    // Within the existing second, or earlier: refused before the package is looked at.
    SourcePackage unusable = package({1, 1, 0});
    // The tampered payload cannot pass verification, which reveals whether the time check runs
    // first.
    unusable.payload = "tampered";
    // 12:00:00.9 truncates to the existing second, and 11:00 is earlier; both are refused before
    // the package is checked.
    for (Date given : {Date{date("2024-05-06T12:00:00Z").secondsSince1970 + 0.9}, date("2024-05-06T11:00:00Z")}) {
        EXPECT_EQ(failureOf([&] { f.updated(existing, unusable, given); }), "generatedAtMustIncrease");
    }
    // One second later passes the time check, so the package check then reports the tampering.
    EXPECT_EQ(failureOf([&] { f.updated(existing, unusable, date("2024-05-06T12:00:01Z")); }),
              "packageVerificationFailed");
}

TEST(RepositoryIndexAuthor, TrustsOnlyItsOwnExistingIndex) {
    Fixture f;
    const Bytes seed = repositorySeed();
    // Signs arbitrary payloads with the real repository seed, so only the named field differs from
    // a valid envelope.
    const auto sign = [&](std::string payload, const std::string& repository, const std::string& key) {
        return RepositoryIndexSigner().sign(std::move(payload), repository, key, seed);
    };
    const auto schema1 = testing::indexOf({}, 1).encoded();
    struct Case {
        const char* name;
        SignedRepositoryIndexEnvelope existing;
        std::string error;
    };
    // An envelope bound to another repository or key identifier, signed with another seed, or one
    // byte over 2,097,152 is refused with its own error. Payloads that are not JSON, not an index
    // or an invalid index are invalidExistingIndex. A valid schema 1 index gets its own error.
    const std::vector<Case> cases = {
        {"another repository", sign(f.created().payload, "other.repo", keyID),
         "repositoryIdentityMismatch(expected: \"demo.repo\", actual: \"other.repo\")"},
        {"another key identifier", sign(f.created().payload, repositoryID, "other-key"),
         "requiredKeyMismatch(expected: \"demo-repository-key\", actual: \"other-key\")"},
        {"another key", RepositoryIndexSigner().sign(f.created().payload, repositoryID, keyID, Bytes(32, 'z')),
         "invalidSignature"},
        {"payload of 2,097,153 bytes", sign(Bytes(2'097'153, ' '), repositoryID, keyID),
         "payloadTooLarge(actual: 2097153, maximum: 2097152)"},
        {"payload that is no index", sign("{}", repositoryID, keyID), "invalidExistingIndex"},
        {"payload that is no JSON", sign("{", repositoryID, keyID), "invalidExistingIndex"},
        {"invalid index", sign(testing::indexOf({}, 3).encoded(), repositoryID, keyID), "invalidExistingIndex"},
        {"schema 1", sign(schema1, repositoryID, keyID), "existingIndexRequiresSchema2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { f.updated(c.existing, package({1, 1, 0})); }), c.error) << c.name;
    }
    // The private key is derived before anything else is looked at.
    EXPECT_EQ(failureOf([&] {
                  // A 31-byte seed fails first, even though the envelope is junk and bound to
                  // other identifiers.
                  f.author.updatedSignedIndex(sign("{", "x", "y"),
                                              {package(), packageURL, publisherKey(), {}, {}, {}}, repositoryID,
                                              keyID, Bytes(31, 'k'), std::nullopt);
              }),
              "invalidPrivateKey");
}

TEST(RepositoryIndexAuthoringError, Descriptions) {
    using E = RepositoryIndexAuthoringError;
    // Each factory's description pins the text used by the failure comparisons above.
    const std::vector<std::pair<E, std::string>> cases = {
        {E::sourceVersionAlreadyPublished("en.example", {1, 0, 0}), "sourceVersionAlreadyPublished(\"en.example\", 1.0.0)"},
        {E::invalidPackageURL(), "invalidPackageURL"},
        {E::invalidIconURL(), "invalidIconURL"},
        {E::invalidPublisherKey(), "invalidPublisherKey"},
        {E::packageVerificationFailed(), "packageVerificationFailed"},
        {E::invalidExistingIndex(), "invalidExistingIndex"},
        {E::existingIndexRequiresSchema2(), "existingIndexRequiresSchema2"},
        {E::generatedAtMustIncrease(), "generatedAtMustIncrease"},
    };
    // Only the description text is compared.
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);
}

}  // namespace
}  // namespace karvel
