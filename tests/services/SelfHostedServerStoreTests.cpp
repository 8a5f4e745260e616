/*
 * Checks `SelfHostedServerStore`, which maps a source ID to a normalised base URL, an optional
 * user name and a vault handle for the password. The table is kept in memory and, when a path is
 * given, written as JSON. `RecordingVault` wraps an in-memory vault and logs stores and removals
 * in order, so tests can see when secrets enter and leave. The tests cover address normalisation,
 * the file format and reload, the order of credential replacement, the Basic authorization header,
 * rollback when the vault or the file fails, and refusal to touch a file it cannot use.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "ServicesTesting.h"
#include "services/InMemoryCredentialVault.h"
#include "services/SelfHostedServerStore.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

using testing::failure;
using testing::readFile;
using testing::TemporaryDirectory;
using Store = SelfHostedServerStore;

/// An in-memory vault that records its calls in order and fails when told.
class RecordingVault final : public SecureCredentialVault {
public:
    // Does the real storing; the wrapper adds logging and failure switches.
    InMemoryCredentialVault vault;
    std::vector<std::string> calls;
    bool storeFails = false;
    bool lookupFails = false;

    CredentialHandle store(const Bytes& secret, const std::string& sourceID, const std::string& label) override {
        // Logged before the `storeFails` check, so a failed store still shows in `calls`.
        calls.push_back("store " + secret + " as " + label);
        if (storeFails) throw SourceError::unknown("Credential storage failed");
        return vault.store(secret, sourceID, label);
    }
    std::optional<Bytes> secret(const CredentialHandle& handle, const std::string& sourceID) override {
        // `lookupFails` affects only `secret`; `remove` reads the inner vault directly, so its log
        // entry still names the secret.
        if (lookupFails) throw SourceError::unknown("Credential lookup failed");
        return vault.secret(handle, sourceID);
    }
    void remove(const CredentialHandle& handle, const std::string& sourceID) override {
        // Read before removing so the log shows which secret left, or "?" if the handle held none.
        const auto secret = vault.secret(handle, sourceID);
        calls.push_back("remove " + secret.value_or("?"));
        vault.remove(handle, sourceID);
    }
};

TEST(SelfHostedServerStore, NormalisesTypedAddresses) {
    struct Case {
        std::string address;
        std::string expected;  // "" for unusableAddress
    } cases[] = {
        {"host:8443/p///", "https://host:8443/p"},
        {"HTTP://Example.com/", "HTTP://Example.com"},
        {"https://x.test/a?q=1#f", "https://x.test/a"},
        {"http://192.168.1.5:8080", "http://192.168.1.5:8080"},
        {"  \n x.test//// \t", "https://x.test"},
        {"u@host", ""},
        {"https://u:p@host", ""},
        {"  ", ""},
        {"https://", ""},
        {"https://x test", ""},
    };
    for (const auto& c : cases) {
        std::string result;
        const auto error = failure([&] { result = Store::normalise(c.address).text(); });
        if (c.expected.empty()) {
            EXPECT_EQ(error, "unusableAddress") << c.address;
        } else {
            EXPECT_EQ(error, "") << c.address;
            EXPECT_EQ(result, c.expected) << c.address;
        }
    }
}

TEST(SelfHostedServerStore, WritesItsTableAndReadsItBack) {
    TemporaryDirectory directory;
    const auto path = directory.file("servers.json");
    auto vault = std::make_shared<RecordingVault>();
    Store store(path, vault);

    // The password goes to the vault; the file only gets the handle and the user name.
    const auto configuration = store.setServer("host:8443/p", "user", "pass", "src.a");
    ASSERT_TRUE(configuration.credential);
    // Keys are sorted and slashes escaped as "\/"; the password text never appears in the file.
    EXPECT_EQ(readFile(path), "{\"schemaVersion\":1,\"servers\":{\"src.a\":{\"baseURL\":\"https:\\/\\/host:8443\\/p\","
                              "\"credential\":{\"rawValue\":\"" + configuration.credential->rawValue +
                                  "\"},\"username\":\"user\"}}}");
    // The header is "Basic " plus the base64 of user name, colon and password, the form that the
    // `base64Encode` expectations below spell out.
    EXPECT_EQ(store.authorizationHeader("src.a"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(store.server("src.a"), SelfHostedServer{*URL::parse("https://host:8443/p")});

    // A second store over the same file and vault finds the entry again.
    Store reopened(path, vault);
    EXPECT_EQ(reopened.configuration("src.a"), configuration);
    EXPECT_EQ(reopened.authorizationHeader("src.a"), "Basic dXNlcjpwYXNz");

    // Removing an unknown source still rewrites the file.
    ::chmod(path.c_str(), 0600);
    // The trailing space makes a rewrite visible: removing a source that is not there still
    // rewrites the file, ending it with '}' again.
    testing::writeFile(path, readFile(path) + " ");
    reopened.removeServer("src.unknown");
    EXPECT_EQ(readFile(path).back(), '}');
    reopened.removeServer("src.a");
    EXPECT_EQ(readFile(path), "{\"schemaVersion\":1,\"servers\":{}}");
    // Removing the last server leaves an empty `servers` object and takes "pass" out of the vault.
    EXPECT_EQ(vault->calls.back(), "remove pass");
}

TEST(SelfHostedServerStore, KeepsOrReplacesTheCredential) {
    auto vault = std::make_shared<RecordingVault>();
    // No path: the table lives in memory only.
    Store store(std::nullopt, vault);
    const auto first = store.setServer("x.test", "user", "one", "src.a");

    // An empty password keeps the existing handle and makes no vault call (the log below has only
    // three entries); an empty user name is stored as absent.
    const auto emptyPassword = store.setServer("x.test", "", "", "src.a");
    EXPECT_EQ(emptyPassword.credential, first.credential);
    EXPECT_EQ(emptyPassword.username, std::nullopt);
    EXPECT_EQ(store.authorizationHeader("src.a"), std::nullopt) << "no user name";

    // A new password is stored under a new handle before the old one is removed; the log below
    // checks this order.
    const auto second = store.setServer("x.test", "user", "two", "src.a");
    EXPECT_NE(second.credential, first.credential);
    // The new password is safely stored before the old one goes.
    EXPECT_EQ(vault->calls, (std::vector<std::string>{"store one as self-hosted-server",
                                                      "store two as self-hosted-server", "remove one"}));
    EXPECT_EQ(store.authorizationHeader("src.a"), "Basic dXNlcjp0d28=");
}

TEST(SelfHostedServerStore, AuthorizationNeedsUserSecretAndVault) {
    auto vault = std::make_shared<RecordingVault>();
    Store store(std::nullopt, vault);
    // A colon in the user name is kept as it is, so the encoded text has two colons.
    store.setServer("x.test", "a:b", "p", "colon");
    EXPECT_EQ(store.authorizationHeader("colon"), "Basic " + base64Encode("a:b:p"));
    // With these password bytes no header is produced, although the server is set.
    store.setServer("x.test", "u", "\xff\xfe", "binary");
    EXPECT_EQ(store.authorizationHeader("binary"), std::nullopt);
    store.setServer("x.test", std::nullopt, "p", "nouser");
    EXPECT_EQ(store.authorizationHeader("nouser"), std::nullopt);
    EXPECT_EQ(store.authorizationHeader("missing"), std::nullopt);
    vault->lookupFails = true;
    // A vault lookup that throws gives no header instead of an error.
    EXPECT_EQ(store.authorizationHeader("colon"), std::nullopt);

    // With no vault, `setServer` still succeeds but keeps no credential, so there is never a
    // header.
    Store withoutVault(std::nullopt, nullptr);
    const auto configuration = withoutVault.setServer("x.test", "u", "p", "src.a");
    EXPECT_EQ(configuration.credential, std::nullopt);
    EXPECT_EQ(withoutVault.authorizationHeader("src.a"), std::nullopt);
}

TEST(SelfHostedServerStore, AFailedStepChangesNothing) {
    TemporaryDirectory directory;
    const auto path = directory.file("servers.json");
    auto vault = std::make_shared<RecordingVault>();
    Store store(path, vault);
    const auto original = store.setServer("x.test", "user", "old", "src.a");
    const std::string file = readFile(path);

    // The vault cannot store: table, file and the old credential stay.
    vault->storeFails = true;
    // The vault's error passes through, and nothing of the call is applied: src.a keeps x.test,
    // the file keeps its bytes, and the old password still works.
    EXPECT_EQ(failure([&] { store.setServer("y.test", "user", "new", "src.a"); }),
              "unknown(details: Optional(\"Credential storage failed\"))");
    vault->storeFails = false;
    EXPECT_EQ(store.configuration("src.a"), original);
    EXPECT_EQ(readFile(path), file);
    EXPECT_EQ(store.authorizationHeader("src.a"), "Basic " + base64Encode("user:old"));

    // The file cannot be written: memory stays, and the new secret leaves the vault.
    Store lost(directory.file("missing/servers.json"), vault);
    EXPECT_EQ(failure([&] { lost.setServer("x.test", "user", "secret", "src.b"); }), "persistenceFailed");
    EXPECT_EQ(lost.configuration("src.b"), std::nullopt);
    // After the failed write the newly stored secret is removed again, so the vault keeps no
    // orphan.
    EXPECT_EQ(vault->calls.back(), "remove secret");
    // `removeServer` writes even when the source is absent, so it fails here too.
    EXPECT_EQ(failure([&] { lost.removeServer("src.b"); }), "persistenceFailed");
}

TEST(SelfHostedServerStore, AnUnusableFileIsNeverOverwritten) {
    TemporaryDirectory directory;
    const std::string valid = "{\"schemaVersion\":1,\"servers\":{\"src.a\":{\"baseURL\":\"https://x.test\"}}}";
    struct Case {
        const char* name;
        std::string contents;
    } cases[] = {
        {"other schema", "{\"schemaVersion\":2,\"servers\":{\"src.a\":{\"baseURL\":\"https://x.test\"}}}"},
        {"bad JSON", "{\"schemaVersion\":1,"},
        {"no servers", "{\"schemaVersion\":1}"},
        {"entry without baseURL", "{\"schemaVersion\":1,\"servers\":{\"src.a\":{}}}"},
        {"over the limit", valid + std::string(Store::maximumFileBytes, ' ')},
    };
    // For each unusable file, nothing is readable and every change fails before touching the vault
    // or the file; the empty `calls` shows that the file is checked before a secret is stored.
    for (const auto& c : cases) {
        const auto path = directory.write(std::string(c.name) + ".json", c.contents);
        auto vault = std::make_shared<RecordingVault>();
        Store store(path, vault);
        EXPECT_EQ(store.server("src.a"), std::nullopt) << c.name;
        EXPECT_EQ(failure([&] { store.setServer("x.test", "u", "p", "src.b"); }), "persistenceFailed") << c.name;
        EXPECT_EQ(failure([&] { store.removeServer("src.a"); }), "persistenceFailed") << c.name;
        EXPECT_EQ(readFile(path), c.contents) << c.name;
        EXPECT_TRUE(vault->calls.empty()) << c.name;
    }

    // A link is not followed, and counts as unusable too.
    const auto target = directory.write("target.json", valid);
    const auto link = directory.file("link.json");
    // The link points at a valid file, yet the store treats it as unusable.
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    Store throughLink(link, nullptr);
    EXPECT_EQ(throughLink.server("src.a"), std::nullopt);
    EXPECT_EQ(failure([&] { throughLink.removeServer("src.a"); }), "persistenceFailed");

    // Only a missing file is an empty table; null optional members read as absent.
    const auto nulls = directory.write(
        "nulls.json", "{\"schemaVersion\":1,\"servers\":{\"src.a\":{\"baseURL\":\"https://x.test\","
                      "\"username\":null,\"credential\":null}}}");
    EXPECT_EQ(Store(nulls, nullptr).configuration("src.a"),
              (Store::Configuration{*URL::parse("https://x.test"), std::nullopt, std::nullopt}));
    // A missing file is an empty table; the first write creates it, and with no user or password
    // only `baseURL` is written.
    Store fresh(directory.file("fresh.json"), nullptr);
    EXPECT_EQ(fresh.server("src.a"), std::nullopt);
    fresh.setServer("x.test", std::nullopt, std::nullopt, "src.a");
    EXPECT_EQ(readFile(directory.file("fresh.json")),
              "{\"schemaVersion\":1,\"servers\":{\"src.a\":{\"baseURL\":\"https:\\/\\/x.test\"}}}");
}

}  // namespace
}  // namespace karvel
