/*
 * Drives SourceRepositoryClient against a scripted HTTP transport and checks both the requests it
 * makes and the responses it refuses. Each test builds a fresh Client fixture and queues responses
 * on the transport in order. It then calls fetchIndex, downloadPackage or downloadIcon, and
 * inspects the recorded calls and the freshness store. The fixture's key store trusts the public
 * key of the same seed its envelope helper signs with, so signed indexes verify. Errors are caught
 * by type through errorOf and compared by value, so each case pins both the error kind and its
 * arguments.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "RepositoryIndexTestSupport.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryFreshnessError.h"
#include "distribution/RepositoryFreshnessStore.h"
#include "distribution/RepositoryIndexSigner.h"
#include "distribution/RepositorySignatureError.h"
#include "distribution/SourceRepositoryClient.h"
#include "distribution/SourceRepositoryClientError.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/RepositoryIndexError.h"
#include "support/ScriptedHTTPTransport.h"

namespace karvel {
namespace {

using testing::indexOf;
using testing::ScriptedHTTPTransport;
using testing::url;
using testing::validEntry;

// keyID is both the key the fixture's store trusts and the key named by signedConfiguration, so
// signed fetches find the key that signed them.
const std::string keyID = "demo-repository-key";
const std::string payloadText = R"({"schemaVersion":1})";

// The default policy is LegacyUnsigned. The single allowed domain example.com covers
// repo.example.com for the index and cdn.example.com for packages and icons.
SourceRepositoryConfiguration configuration(SourceRepositoryConfiguration::TrustPolicy policy =
                                                SourceRepositoryConfiguration::LegacyUnsigned{}) {
    return {"demo.repo", url("https://repo.example.com/index.json"), {"example.com"}, std::move(policy)};
}

SourceRepositoryConfiguration signedConfiguration() {
    return configuration(SourceRepositoryConfiguration::Signed{keyID});
}

/// en.example 1.0.0 whose manifest and entry agree on everything.
SourcePackage package() {
    SourceManifest manifest = testing::goldenManifest();
    manifest.id = "en.example";
    manifest.version = {1, 0, 0};
    manifest.integrityHash = sha256Hex(payloadText);
    return {manifest, payloadText, std::nullopt, std::nullopt};
}

// The hash and summary come from the given package, and the id and version match package(). Tests
// then alter one side to break a single comparison.
SourceRepositoryEntry entryFor(const SourcePackage& package) {
    SourceRepositoryEntry entry = validEntry("en.example", {1, 0, 0});
    entry.packageURL = url("https://cdn.example.com/en.example-1.0.0.mangasource");
    entry.integrityHash = sha256Hex(package.payload);
    entry.summary = SourceRepositorySummary(package.manifest, std::nullopt, std::nullopt);
    return entry;
}

Bytes archive(const SourcePackage& package) {
    return ArchivedSourcePackageWriter(ArchivedSourcePackageWriter::Limits{}).archiveData(package);
}

std::string indexBytes(std::vector<SourceRepositoryEntry> entries, const char* generatedAt = "2024-05-06T07:08:09Z") {
    SourceRepositoryIndex index = indexOf(std::move(entries));
    index.generatedAt = testing::date(generatedAt);
    return index.encoded();
}

// Members are constructed in declaration order, so the transport, stores and clock already exist
// when client is built from them. The client's index limit is 2,097,152 bytes (2 MiB), the limit
// the tests below check against.
struct Client {
    ScriptedHTTPTransport transport;
    RepositoryFreshnessStore freshness{std::nullopt, 65'536, 300};
    InMemoryTrustedRepositoryKeyStore keys{{{keyID, RepositoryIndexSigner().publicKey(testing::rfcSeed())}}};
    FixedClock clock{testing::date("2024-05-06T08:00:00Z")};
    SourceRepositoryClient client{transport, 2'097'152, ArchivedSourcePackageLoader(), freshness, keys, clock};

    // Signs for repository "demo.repo", the id every configuration here uses, with the seed whose
    // public key the fixture trusts.
    std::string envelope(std::string index) const {
        return RepositoryIndexSigner().sign(std::move(index), "demo.repo", keyID, testing::rfcSeed()).encoded();
    }
};

// Returns the caught E, or nullopt when body throws nothing. An exception of any other type
// escapes and fails the test.
template <class E>
std::optional<E> errorOf(const std::function<void()>& body) {
    try {
        body();
    } catch (const E& error) {
        return error;
    }
    return std::nullopt;
}

TEST(SourceRepositoryClient, FetchesAnIndexWithTheFixedRequestAndRecordsItsFreshness) {
    // The same fetch is run once with a bare index and once with a signed envelope. Only the
    // response cap differs between the two.
    for (const bool isSigned : {false, true}) {
        SCOPED_TRACE(isSigned ? "signed" : "unsigned");
        Client c;
        const std::string index = indexBytes({validEntry()});
        c.transport.respond(200, {}, isSigned ? c.envelope(index) : index);
        const auto fetched = c.client.fetchIndex(isSigned ? signedConfiguration() : configuration());
        EXPECT_EQ(fetched.entries, (std::vector<SourceRepositoryEntry>{validEntry()}));

        const auto call = c.transport.calls().at(0);
        EXPECT_EQ(call.request.url.text(), "https://repo.example.com/index.json");
        EXPECT_EQ(call.request.method, HTTPMethod::get);
        EXPECT_EQ(call.request.cachePolicy, SourceCachePolicy::reloadIgnoringCache);
        EXPECT_EQ(call.request.timeoutInterval, 30);
        EXPECT_EQ(call.request.headerFields, (std::vector<HTTPHeaderField>{
                                                 {"Accept", "application/json"},
                                                 {"User-Agent", "Tessarine/1 SourceRepository"},
                                             }));
        EXPECT_EQ(call.redirectPolicy, RedirectPolicy::sameAllowedDomain);
        EXPECT_EQ(call.allowedDomains, (std::set<std::string>{"example.com"}));
        // The signed cap fits 4 × ceil(limit / 3) + 65,536: 4 × 699,051 + 65,536 = 2,796,204 +
        // 65,536 = 2,861,740. The overflow test at the end checks the same relation.
        EXPECT_EQ(call.maximumResponseBytes, isSigned ? 2'861'740 : 2'097'152);

        // The recorded digest is of the inner index, not of the envelope that carried it, and the
        // record is keyed by repository id.
        const auto record = c.freshness.record("demo.repo");
        ASSERT_TRUE(record);
        EXPECT_EQ(record->indexDigest, sha256Hex(index));
        EXPECT_EQ(record->latestGeneratedAt, testing::date("2024-05-06T07:08:09Z").secondsSinceReference());
        EXPECT_EQ(record->observedAt, c.clock.now().secondsSinceReference());
    }
}

TEST(SourceRepositoryClient, TheSameIndexPassesAgainAndAnOlderOneIsARollback) {
    Client c;
    const std::string index = indexBytes({validEntry()});
    // Two identical responses are followed by an empty index generated at 07:00:00, earlier than
    // the recorded 07:08:09. Repeating the same index passes, and the older one is refused as a
    // rollback.
    c.transport.respond(200, {}, index).respond(200, {}, index).respond(200, {}, indexBytes({}, "2024-05-06T07:00:00Z"));
    c.client.fetchIndex(configuration());
    c.client.fetchIndex(configuration());
    EXPECT_EQ(errorOf<RepositoryFreshnessError>([&] { c.client.fetchIndex(configuration()); }),
              RepositoryFreshnessError::rollbackDetected("demo.repo"));
}

TEST(SourceRepositoryClient, RefusesIndexesThatAreNotWhatTheRepositoryPromises) {
    Client probe;
    const std::string index = indexBytes({validEntry()});
    SourceRepositoryEntry elsewhere = validEntry();
    // The host is in mixed case and outside example.com. The expected error carries the host
    // exactly as written.
    elsewhere.packageURL = url("https://CDN.Other.example/p.mangasource");
    // One byte over the 2,097,152-byte limit, so responseTooLarge carries 2,097,153 as actual and
    // 2,097,152 as maximum.
    const std::string largeIndex = std::string(2'097'153, ' ');

    struct Case {
        const char* name;
        SourceRepositoryConfiguration configuration;
        std::string body;
        std::int64_t status;
        // The case holds a predicate rather than an error value, so different cases can expect
        // different error types.
        std::function<bool(const std::function<void()>&)> fails;
    };
    const auto client = [](SourceRepositoryClientError expected) {
        return [expected](const std::function<void()>& body) {
            return errorOf<SourceRepositoryClientError>(body) == expected;
        };
    };
    // An unsigned repository refuses an envelope as invalidIndex. A 204 is refused although it is
    // a success status. A key ID starting with '.' makes the whole configuration invalid.
    const Case cases[] = {
        {"unsigned repository served an envelope", configuration(), probe.envelope(index), 200,
         client(SourceRepositoryClientError::invalidIndex())},
        {"signed repository served a bare index", signedConfiguration(), index, 200,
         [](const auto& body) {
             // A signed repository given a bare index fails with RepositorySignatureError, not
             // SourceRepositoryClientError.
             return errorOf<RepositorySignatureError>(body) == RepositorySignatureError::invalidEnvelope();
         }},
        {"204", configuration(), index, 204, client(SourceRepositoryClientError::unexpectedHTTPStatus(204))},
        {"package outside the domains", configuration(), indexBytes({elsewhere}), 200,
         client(SourceRepositoryClientError::domainNotAllowed("CDN.Other.example"))},
        {"unsigned index over the limit", configuration(), largeIndex, 200,
         client(SourceRepositoryClientError::responseTooLarge(2'097'153, 2'097'152))},
        {"invalid configuration", configuration(SourceRepositoryConfiguration::Signed{".bad"}), index, 200,
         client(SourceRepositoryClientError::invalidConfiguration())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Client f;
        f.transport.respond(c.status, {}, c.body);
        EXPECT_TRUE(c.fails([&] { f.client.fetchIndex(c.configuration); }));
        // In none of these cases does a refused fetch leave a freshness record, so a failure does
        // not move the rollback baseline.
        EXPECT_FALSE(f.freshness.record("demo.repo"));
    }
}

TEST(SourceRepositoryClient, DownloadsAPackageThatMatchesItsEntry) {
    Client c;
    SourcePackage upperCaseHash = package();
    // The manifest hash is upper-cased while the entry keeps the hash of the untouched package.
    // The download still succeeds and returns the package as served, with the upper-case hash
    // kept.
    for (char& ch : upperCaseHash.manifest.integrityHash) ch = static_cast<char>(std::toupper(ch));
    c.transport.respond(200, {}, archive(upperCaseHash));
    EXPECT_EQ(c.client.downloadPackage(entryFor(package()), configuration()), upperCaseHash);
    const auto call = c.transport.calls().at(0);
    EXPECT_EQ(call.request.url.text(), "https://cdn.example.com/en.example-1.0.0.mangasource");
    EXPECT_EQ(call.request.value("Accept"), "application/zip, application/octet-stream");
    // Package downloads are capped at 10,485,760 bytes (10 MiB), a limit separate from the index
    // limit.
    EXPECT_EQ(call.maximumResponseBytes, 10'485'760);
}

TEST(SourceRepositoryClient, ComparesThePackageWithItsEntryPointByPoint) {
    struct Case {
        const char* name;
        std::function<void(SourcePackage&, SourceRepositoryEntry&)> change;
        std::optional<SourceRepositoryClientError> expected;
    };
    // Each case changes one field, so exactly one comparison fails. The "payload" case keeps the
    // stated hash, which still matches the entry, but the payload no longer hashes to it.
    const Case cases[] = {
        {"another source", [](auto& p, auto&) { p.manifest.id = "en.other"; },
         SourceRepositoryClientError::packageIdentityMismatch()},
        {"another version", [](auto& p, auto&) { p.manifest.version = {1, 0, 1}; },
         SourceRepositoryClientError::packageVersionMismatch()},
        {"another stated hash", [](auto& p, auto&) { p.manifest.integrityHash = std::string(64, 'c'); },
         SourceRepositoryClientError::packageHashMismatch()},
        {"another key", [](auto& p, auto&) { p.manifest.signingIdentity.keyID = "pub-2"; },
         SourceRepositoryClientError::packageSigningKeyMismatch()},
        {"another name", [](auto& p, auto&) { p.manifest.name = "Other"; },
         SourceRepositoryClientError::packageSummaryMismatch()},
        {"no summary, another name",
         [](auto& p, auto& e) {
             // With the summary removed from the entry the manifest name is not compared, so this
             // case expects success.
             p.manifest.name = "Other";
             e.summary.reset();
         },
         std::nullopt},
        {"payload behind the stated hash", [](auto& p, auto&) { p.payload = R"({"schemaVersion":2})"; },
         SourceRepositoryClientError::payloadIntegrityMismatch()},
        {"package outside the domains", [](auto&, auto& e) { e.packageURL = url("https://cdn.other.example/p"); },
         SourceRepositoryClientError::domainNotAllowed("cdn.other.example")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SourcePackage served = package();
        SourceRepositoryEntry entry = entryFor(served);
        // The change is applied after entryFor, so the entry still describes the original package.
        c.change(served, entry);
        Client f;
        f.transport.respond(200, {}, archive(served));
        EXPECT_EQ(errorOf<SourceRepositoryClientError>([&] { f.client.downloadPackage(entry, configuration()); }),
                  c.expected);
    }
}

TEST(SourceRepositoryClient, ChecksTheEntryOnItsOwnBeforeDownloading) {
    Client c;
    SourceRepositoryEntry entry = entryFor(package());
    // A malformed entry hash is caught by checking the entry alone, which raises
    // RepositoryIndexError before any request reaches the transport.
    entry.integrityHash = "not a hash";
    EXPECT_THROW(c.client.downloadPackage(entry, configuration()), RepositoryIndexError);
    EXPECT_TRUE(c.transport.calls().empty());
}

TEST(SourceRepositoryClient, DownloadsIconsUpToTheirLimit) {
    Client c;
    // Exactly 524,288 bytes (512 KiB) is accepted and 524,289 is refused, so the icon limit is
    // inclusive.
    c.transport.respond(200, {}, std::string(524'288, 'i')).respond(200, {}, std::string(524'289, 'i'));
    const URL icon = url("https://cdn.example.com/icon.png");
    EXPECT_EQ(c.client.downloadIcon(icon, configuration()).size(), 524'288u);
    EXPECT_EQ(errorOf<SourceRepositoryClientError>([&] { c.client.downloadIcon(icon, configuration()); }),
              SourceRepositoryClientError::responseTooLarge(524'289, 524'288));
    for (const auto& call : c.transport.calls()) {
        EXPECT_EQ(call.maximumResponseBytes, 524'288);
        EXPECT_EQ(call.request.value("Accept"), "image/png, image/jpeg, image/*");
    }
    // Icon URLs go through the same allowed-domain check as packages.
    EXPECT_EQ(errorOf<SourceRepositoryClientError>(
                  [&] { c.client.downloadIcon(url("https://elsewhere.example.net/i.png"), configuration()); }),
              SourceRepositoryClientError::domainNotAllowed("elsewhere.example.net"));
}

TEST(SourceRepositoryClient, RefusesIndexLimitsWhoseSignedLimitOverflows) {
    Client c;
    constexpr std::int64_t largest = 6'917'529'027'641'032'701;
    // This constructor overload takes no clock.
    const SourceRepositoryClient accepted(c.transport, largest, ArchivedSourcePackageLoader(), c.freshness, c.keys);
    // Dividing largest by 3 leaves no remainder: 2,305,843,009,213,677,567 × 4 + 65,536 =
    // 9,223,372,036,854,775,804. One more rounds up to ...568, whose result is 2^63, one past the
    // int64 maximum.
    EXPECT_EQ(accepted.signedIndexResponseLimit(), 9'223'372'036'854'775'804);
    // A zero or negative limit is refused with invalid_argument, just like the overflowing one.
    for (const std::int64_t refused : {largest + 1, std::int64_t{0}, std::int64_t{-1}}) {
        EXPECT_THROW(SourceRepositoryClient(c.transport, refused, ArchivedSourcePackageLoader(), c.freshness, c.keys),
                     std::invalid_argument);
    }
}

}  // namespace
}  // namespace karvel
