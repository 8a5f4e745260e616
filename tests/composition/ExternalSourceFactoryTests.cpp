/*
 * Tests how ExternalSourceFactory admits signed packages. The signature is verified against the
 * trusted key store first. Then oversized payloads, non-declarative implementations, capabilities
 * outside the declarative set and invalid definitions are refused. An admitted package becomes a
 * DeclarativeMangaSource that sends its requests through the factory's network. Each Admission
 * builds a fresh factory over a network that refuses and counts requests, so every case also
 * proves that admission alone sends none.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "PackagingTestSupport.h"
#include "composition/ExternalSourceAdmissionError.h"
#include "composition/ExternalSourceFactory.h"
#include "contract/AppConfiguration.h"
#include "contract/SourceError.h"
#include "declarative/DeclarativeDefinitionError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageError.h"
#include "packaging/SourcePackageSigner.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::goldenManifest;
using testing::rfcSeed;

/// Refuses every request, and counts them.
class CountingRefusingNetwork final : public SourceNetworkServing {
public:
    // Counted so tests can show admission makes no request and a single search makes exactly one.
    int requests = 0;
    NetworkResponse execute(const RequestDescriptor&, const SourceManifest&, const CancellationToken&) override {
        ++requests;
        // Throwing networkUnavailable gives a search through the admitted source a known error to
        // compare.
        throw SourceError::networkUnavailable();
    }
};

// The valid fixture definition; its byte size sets the limit in the boundary cases.
std::string validDefinition() { return testing::readFile(testing::fixturePath("declarative/d.json")); }

struct Admission {
    std::shared_ptr<CountingRefusingNetwork> network = std::make_shared<CountingRefusingNetwork>();
    InMemoryTrustedSigningKeyStore keys{{TrustedSigningKey("pub-1", SourcePackageSigner().publicKey(rfcSeed()))}};

    // A new factory on each call, so each admission sees only the given limit; 8'388'608 is the
    // default.
    std::shared_ptr<MangaSource> admit(const SourcePackage& package, std::int64_t limit = 8'388'608) {
        const ExternalSourceFactory factory(
            SourcePackageVerifier(appManifestValidator(), keys), network, limit);
        return factory.makeSource(package, std::make_shared<EmptyDeclarativeContextProvider>());
    }
};

// Starts from the golden manifest with network as its only capability, then applies the change, so
// each case differs in one respect; no icon is attached.
SourcePackage signedPackage(const std::function<void(SourceManifest&)>& change, const Bytes& payload) {
    SourceManifest manifest = goldenManifest();
    manifest.capabilities = {SourceCapability::network};
    change(manifest);
    return SourcePackageSigner().sign(manifest, payload, std::nullopt, std::nullopt, rfcSeed());
}

std::function<void(SourceManifest&)> capabilities(std::set<SourceCapability> set) {
    return [set](SourceManifest& m) { m.capabilities = set; };
}

/// The description of what admission threw, or "admitted".
std::string outcome(const std::function<std::shared_ptr<MangaSource>()>& admit) {
    // A non-null source gives "admitted", a null one "no source", and any Error its description,
    // so outcomes compare as strings.
    try {
        return admit() ? "admitted" : "no source";
    } catch (const Error& error) {
        return error.description();
    }
}

TEST(ExternalSourceFactory, AdmitsOnlyDeclarativeSourcesWithinTheGrantedCapabilities) {
    using C = SourceCapability;
    const auto keep = [](SourceManifest&) {};
    const std::string definition = validDefinition();
    std::string ruleBreaking = definition;
    // Replaces the 18 characters of "\"schemaVersion\": 1" with version 9; it needs that exact
    // spacing in the fixture, and ASSERT_NE confirms the text changed.
    ruleBreaking.replace(ruleBreaking.find("\"schemaVersion\": 1"), 18, "\"schemaVersion\": 9");
    ASSERT_NE(ruleBreaking, definition);

    // The limit cases bracket the definition's size n: a limit of n admits and n − 1 fails with
    // payloadTooLarge(actual: n, maximum: n − 1), so only a size above the limit is refused.
    struct Case {
        const char* name;
        SourcePackage package;
        std::int64_t limit;
        std::string expected;
    } cases[] = {
        {"declarative with network", signedPackage(keep, definition), 8'388'608, "admitted"},
        {"payload of exactly the limit", signedPackage(keep, definition),
         static_cast<std::int64_t>(definition.size()), "admitted"},
        {"one byte over the limit", signedPackage(keep, definition),
         static_cast<std::int64_t>(definition.size()) - 1,
         "payloadTooLarge(actual: " + std::to_string(definition.size()) +
             ", maximum: " + std::to_string(definition.size() - 1) + ")"},
        {"javaScript without network",
         signedPackage([](SourceManifest& m) { m.implementation = SourceImplementation::javaScript;
                                               // The capabilities are empty too, yet the error
                                               // names the runtime, so the implementation is
                                               // refused before capabilities are checked.
                                               m.capabilities = {}; }, "{}"),
         8'388'608, "executableRuntimeNotPermitted(SourceAPI.SourceImplementation.javaScript)"},
        {"no capabilities", signedPackage(capabilities({}), definition), 8'388'608, "missingNetworkCapability"},
        {"image processing alone", signedPackage(capabilities({C::imageProcessing}), definition), 8'388'608,
         "missingNetworkCapability"},
        {"self-hosted and image processing",
         signedPackage(capabilities({C::network, C::selfHostedServer, C::imageProcessing}), definition),
         8'388'608, "unsupportedDeclarativeCapability(SourceAPI.SourceCapability.imageProcessing)"},
        {"self-hosted and storage",
         signedPackage(capabilities({C::network, C::selfHostedServer, C::limitedStorage}), definition),
         8'388'608, "unsupportedDeclarativeCapability(SourceAPI.SourceCapability.limitedStorage)"},
        {"every granted capability",
         signedPackage(capabilities({C::network, C::cookies, C::preferences, C::authentication, C::webSession}),
                       definition),
         8'388'608, "admitted"},
        {"empty object", signedPackage(keep, "{}"), 8'388'608, "invalidDeclarativePayload"},
        {"not JSON", signedPackage(keep, "<html>"), 8'388'608, "invalidDeclarativePayload"},
        {"a broken rule", signedPackage(keep, ruleBreaking), 8'388'608,
         DeclarativeDefinitionError::unsupportedSchema(9).description()},
    };
    for (const auto& c : cases) {
        // A fresh Admission per case keeps each request count separate, so 0 is checked for each
        // case on its own.
        Admission admission;
        EXPECT_EQ(outcome([&] { return admission.admit(c.package, c.limit); }), c.expected) << c.name;
        EXPECT_EQ(admission.network->requests, 0) << c.name;
    }
}

TEST(ExternalSourceFactory, VerificationComesFirst) {
    // The padded payload is also over the limit of 10 used below, so a SourcePackageError rather
    // than payloadTooLarge shows the bad signature is caught first.
    SourcePackage package = signedPackage([](SourceManifest&) {}, std::string(64, ' ') + validDefinition());
    package.manifest.signingIdentity.signature = "AAAA";
    Admission admission;
    EXPECT_THROW(admission.admit(package, 10), SourcePackageError);
    EXPECT_EQ(admission.network->requests, 0);
}

TEST(ExternalSourceFactory, TheAdmittedSourceRunsTheDefinitionOverTheFactorysNetwork) {
    Admission admission;
    const auto source = admission.admit(signedPackage([](SourceManifest&) {}, validDefinition()));
    // The cast proves the source is declarative; its single search reaches the counting network,
    // and the refusal comes back unchanged.
    ASSERT_NE(dynamic_cast<DeclarativeMangaSource*>(source.get()), nullptr);
    EXPECT_EQ(source->manifest().id, "dev.example.src");
    EXPECT_EQ(outcome([&] { source->search("x", {}, 1); return source; }),
              SourceError::networkUnavailable().description());
    EXPECT_EQ(admission.network->requests, 1);
}

}  // namespace
}  // namespace karvel
