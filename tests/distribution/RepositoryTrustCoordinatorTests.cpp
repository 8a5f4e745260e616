/*
 * Tests the coordinator that enrolls and revokes trusted repositories by pairing a key store with
 * a file-backed registry. Each test gets a fresh temporary directory, an empty in-memory key
 * store, and a registry at registry.json with a 524,288-byte cap, and the coordinator is built on
 * those two. The tests go through preview, enrollment with confirmation, repeat enrollment,
 * conflicts, revocation and a failed registry write. After a refusal they check that neither the
 * key store nor the file changed, except where a key has been trusted before the registry write
 * fails.
 */
#include <gtest/gtest.h>

#include <functional>

#include "EnrollmentTestSupport.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryTrustCoordinator.h"
#include "distribution/RepositoryTrustCoordinatorError.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::demoRequest;
using testing::failureText;
using testing::url;

// Copies the demo request and applies one change, so each case differs from a valid request only
// in the named field.
RepositoryEnrollmentRequest with(const std::function<void(RepositoryEnrollmentRequest&)>& change) {
    RepositoryEnrollmentRequest request = demoRequest();
    change(request);
    return request;
}

constexpr Date firstTime{1714979289};
// Ten thousand seconds after firstTime, so a record that keeps firstTime shows the earlier
// enrollment was returned.
constexpr Date laterTime{1714989289};

class RepositoryTrustCoordinatorTest : public ::testing::Test {
protected:
    testing::TemporaryDirectory directory;
    std::string path = directory.file("registry.json");
    InMemoryTrustedRepositoryKeyStore keys;
    TrustedRepositoryRegistry registry{path, 524'288};
    RepositoryTrustCoordinator coordinator{keys, registry};

    RepositoryEnrollmentPreview preview(const RepositoryEnrollmentRequest& request = demoRequest()) {
        return coordinator.preview(request);
    }
    // Returns empty text when no file exists, which lets tests assert that nothing was written.
    std::string file() const { return fileKind(path) == FileKind::missing ? "" : testing::readFile(path); }
};

// Only the first failing group is reported. An empty name with an empty key gives
// invalidOperatorName, and a bad key ID with a good key gives invalidConfiguration, so key checks
// come last. Names may be at most 128 bytes.
TEST_F(RepositoryTrustCoordinatorTest, PreviewChecksOperatorThenConfigurationThenKey) {
    EXPECT_EQ(preview(), (RepositoryEnrollmentPreview{demoRequest(), testing::p1Fingerprint}));
    // The feedback address is the descriptor's business.
    EXPECT_EQ(failureText([&] { preview(with([](auto& r) { r.feedbackURL = url("http://x.example/"); })); }), "");
    struct Case {
        const char* name;
        RepositoryEnrollmentRequest request;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"leading space", with([](auto& r) { r.operatorName = " Demo"; }), "invalidOperatorName"},
        {"129 bytes", with([](auto& r) { r.operatorName = std::string(129, 'o'); }), "invalidOperatorName"},
        {"line break inside", with([](auto& r) { r.operatorName = "Demo\nOperator"; }), "invalidOperatorName"},
        {"bad operator and bad key", with([](auto& r) { r.operatorName = ""; r.publicKey.clear(); }),
         "invalidOperatorName"},
        {"bad key identifier with a good key", with([](auto& r) { r.keyID = "-bad"; }), "invalidConfiguration"},
        {"no domains", with([](auto& r) { r.allowedDomains.clear(); }), "invalidConfiguration"},
        {"http index", with([](auto& r) { r.indexURL = url("http://repo.example.org/index.json"); }),
         "invalidConfiguration"},
        {"16-byte key", with([](auto& r) { r.publicKey.resize(16); }), "invalidKey"},
    };
    for (const auto& c : cases) EXPECT_EQ(failureText([&] { preview(c.request); }), c.error) << c.name;
}

TEST_F(RepositoryTrustCoordinatorTest, EnrollsOnceWithConfirmation) {
    const RepositoryEnrollmentPreview bad{with([](auto& r) { r.operatorName = ""; }), "x"};
    // Confirmation is checked before the preview's contents: this preview has an empty operator
    // name and a bogus fingerprint, yet only the missing confirmation is reported.
    EXPECT_EQ(failureText([&] { coordinator.enroll(bad, false, firstTime); }), "explicitConfirmationRequired");
    RepositoryEnrollmentPreview altered = preview();
    // A fingerprint that no longer matches the key is refused as invalidKey, and the empty store
    // and missing file show that nothing was kept.
    altered.fingerprint[0] = '3';
    EXPECT_EQ(failureText([&] { coordinator.enroll(altered, true, firstTime); }), "invalidKey");
    EXPECT_EQ(keys.key("demo-repository-key"), std::nullopt);
    EXPECT_EQ(file(), "");

    const TrustedRepositoryRecord first = coordinator.enroll(preview(), true, firstTime);
    EXPECT_EQ(first.enrolledAt, firstTime);
    EXPECT_EQ(first.keyFingerprint, testing::p1Fingerprint);
    EXPECT_EQ(keys.key("demo-repository-key"), (TrustedRepositoryKey{"demo-repository-key", testing::p1()}));
    const std::string written = file();
    EXPECT_EQ(written.size(), 321u);

    // Enrolling again returns the first record and writes nothing.
    ::unlink(path.c_str());
    EXPECT_EQ(coordinator.enroll(preview(), true, laterTime), first);
    EXPECT_EQ(file(), "");
    EXPECT_EQ(coordinator.record("demo.repo"), first);

    // A key lost from the store is trusted again.
    keys.remove("demo-repository-key");
    // Re-enrolling puts back the missing key while still returning the original record.
    EXPECT_EQ(coordinator.enroll(preview(), true, laterTime), first);
    EXPECT_TRUE(keys.key("demo-repository-key"));
}

// Any difference from the stored facts for demo.repo, the feedback address included, is a
// repository conflict. A second repository that reuses the key ID with another key is a key
// conflict. After every refusal the file, the record count and the stored key stay as they were.
TEST_F(RepositoryTrustCoordinatorTest, RefusesToChangeAnEnrollmentOrAKey) {
    coordinator.enroll(preview(), true, firstTime);
    const std::string written = file();
    struct Case {
        const char* name;
        RepositoryEnrollmentRequest request;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"operator", with([](auto& r) { r.operatorName = "Other"; }), "repositoryConflict(\"demo.repo\")"},
        {"index", with([](auto& r) { r.indexURL = url("https://repo.example.org/v2.json"); }),
         "repositoryConflict(\"demo.repo\")"},
        {"domains", with([](auto& r) { r.allowedDomains.insert("example.org"); }),
         "repositoryConflict(\"demo.repo\")"},
        {"key", with([](auto& r) { r.publicKey = testing::p2(); }), "repositoryConflict(\"demo.repo\")"},
        {"feedback", with([](auto& r) { r.feedbackURL = url("mailto:ops@example.org"); }),
         "repositoryConflict(\"demo.repo\")"},
        {"another repository, another key under the key ID",
         with([](auto& r) { r.id = "other.repo"; r.publicKey = testing::p2(); }),
         "keyConflict(\"demo-repository-key\")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureText([&] { coordinator.enroll(preview(c.request), true, laterTime); }), c.error) << c.name;
    EXPECT_EQ(file(), written);
    EXPECT_EQ(registry.allRecords().size(), 1u);
    EXPECT_EQ(keys.key("demo-repository-key"), (TrustedRepositoryKey{"demo-repository-key", testing::p1()}));

    // Re-enrolling the same facts with another key in the store is a key conflict.
    keys.trust({"demo-repository-key", testing::p2()}, true);
    EXPECT_EQ(failureText([&] { coordinator.enroll(preview(), true, laterTime); }),
              "keyConflict(\"demo-repository-key\")");
}

TEST_F(RepositoryTrustCoordinatorTest, RevokesTheKeyWithItsLastRepository) {
    // Revocation also needs confirmation first; revoking an unknown ID with confirmation raises no
    // error.
    EXPECT_EQ(failureText([&] { coordinator.revoke("demo.repo", false); }), "explicitConfirmationRequired");
    coordinator.revoke("nothing.here", true);

    coordinator.enroll(preview(), true, firstTime);
    // Both repositories use the same key ID and key, so the key leaves the store only when the
    // second of them is revoked.
    coordinator.enroll(preview(with([](auto& r) { r.id = "mirror.repo"; })), true, laterTime);
    coordinator.revoke("demo.repo", true);
    EXPECT_EQ(coordinator.record("demo.repo"), std::nullopt);
    EXPECT_TRUE(keys.key("demo-repository-key"));
    coordinator.revoke("mirror.repo", true);
    EXPECT_EQ(keys.key("demo-repository-key"), std::nullopt);
    EXPECT_TRUE(registry.allRecords().empty());
}

TEST_F(RepositoryTrustCoordinatorTest, AKeyTrustedBeforeAFailedRecordStaysAndIsAcceptedLater) {
    // An unreadable registry fails the look-up, before any key is trusted.
    directory.write("registry.json", "{");
    EXPECT_EQ(failureText([&] { coordinator.enroll(preview(), true, firstTime); }), "invalidData");
    EXPECT_EQ(keys.key("demo-repository-key"), std::nullopt);

    // A registry below a regular file cannot be written: the key stays trusted.
    TrustedRepositoryRegistry unwritable(directory.file("registry.json/trusted.json"), 524'288);
    EXPECT_EQ(failureText([&] { RepositoryTrustCoordinator(keys, unwritable).enroll(preview(), true, firstTime); }),
              "writeFailed");
    EXPECT_TRUE(keys.key("demo-repository-key"));
    // A registry with no path keeps records only in memory; enrollment succeeds because the key
    // already in the store equals the requested one.
    TrustedRepositoryRegistry memoryOnly(std::nullopt, 524'288);
    EXPECT_EQ(RepositoryTrustCoordinator(keys, memoryOnly).enroll(preview(), true, firstTime).id, "demo.repo");
}

}  // namespace
}  // namespace karvel
