/*
 * Exercises the signed repository index envelope from end to end: the length-prefixed transcript
 * that the signature covers, signing with a fixed test seed, the verifier's order of checks and
 * its use of the trusted key store, error descriptions, and the JSON file form. Most tests start
 * from signedEmptyIndex, which signs emptyIndex for demo.repo under demo-repository-key. They
 * compare failures as the text that failureOf returns, which is "<no error>" when the call
 * succeeds. Trusted keys are mostly derived from the same seed, so each change made to an envelope
 * after signing must surface as its own specific error.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cli/CLITestSupport.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryIndexSignatureVerifier.h"
#include "distribution/RepositoryIndexSigner.h"
#include "distribution/RepositoryIndexTranscript.h"
#include "distribution/RepositorySignatureError.h"
#include "packaging/PackagingTestSupport.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

using testing::failureOf;
using SignatureError = RepositorySignatureError;

const std::string repositoryID = "demo.repo";
const std::string keyID = "demo-repository-key";
// Keeps its final line feed, and the signer keeps it too: the envelope's payload must equal this
// text byte for byte, and the verifier returns exactly these bytes.
const std::string emptyIndex = R"({"entries":[],"generatedAt":"2024-05-06T07:08:09Z","schemaVersion":2})" "\n";

Bytes seed() { return testing::rfcSeed(); }
// Public half of the signing seed, and the key under which the test envelopes verify.
Bytes publicKeyP1() { return RepositoryIndexSigner().publicKey(seed()); }

SignedRepositoryIndexEnvelope signedEmptyIndex() {
    // A fixed seed and fixed text give a reproducible envelope, so its encoded bytes and hash can
    // be pinned below.
    return RepositoryIndexSigner().sign(emptyIndex, repositoryID, keyID, seed());
}

/// A key store that counts its calls and answers as it is told.
class CountingKeyStore final : public TrustedRepositoryKeyProviding {
public:
    std::function<std::optional<TrustedRepositoryKey>(const std::string&)> answer;
    int calls = 0;

    // The call is counted before answer runs, so an answer that throws still counts; the
    // throwing-store case in the verifier test relies on this.
    std::optional<TrustedRepositoryKey> key(const std::string& id) override {
        ++calls;
        return answer(id);
    }
};

// Each line is a value's byte length, a colon and the value. The order is format tag, envelope
// version, repository ID, payload length, hex digest of the payload, key ID and algorithm, joined
// by line feeds with none after the last: 33 + 4 + 12 + 4 + 68 + 23 + 9 = 153 bytes.
TEST(RepositoryIndexTranscript, LaysOutSevenLengthPrefixedLines) {
    SignedRepositoryIndexEnvelope envelope;
    envelope.repositoryID = repositoryID;
    envelope.payload = "{}";
    envelope.signingIdentity = {keyID, "Ed25519", "ignored"};
    const Bytes expected =
        "29:source-repository-envelope-v1\n1:1\n9:demo.repo\n1:2\n"
        "64:44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a\n"
        "19:demo-repository-key\n7:Ed25519";
    EXPECT_EQ(RepositoryIndexTranscript::data(envelope), expected);
    EXPECT_EQ(expected.size(), 153u);
    // Pins the signature over the transcript, so any change to the layout or to the signing shows
    // up here.
    EXPECT_EQ(base64Encode(Ed25519PrivateKey::fromRaw(seed())->sign(expected)),
              "dCntjYAqlFN9BXC0IlzcyT0milsTmCJ3WkliFuGl2XZ6EGskmKLkMEV8rShdZH7G7eHdJOP0tpSz/ZHhf+yFAQ==");

    // The signature is not part of it; an empty payload is "0" and the digest of nothing.
    envelope.signingIdentity.signature = "other";
    EXPECT_EQ(RepositoryIndexTranscript::data(envelope), expected);
    envelope.payload.clear();
    // é and ô each take two bytes in UTF-8, so five characters are prefixed with 7.
    envelope.repositoryID = "dépôt";
    EXPECT_EQ(RepositoryIndexTranscript::data(envelope),
              "29:source-repository-envelope-v1\n1:1\n7:dépôt\n1:0\n64:" + sha256Hex("") +
                  "\n19:demo-repository-key\n7:Ed25519");
}

TEST(RepositoryIndexSigner, SignsTheBytesAsGiven) {
    const auto envelope = signedEmptyIndex();
    EXPECT_EQ(envelope.envelopeVersion, 1);
    EXPECT_EQ(envelope.repositoryID, repositoryID);
    EXPECT_EQ(envelope.payload, emptyIndex);
    EXPECT_EQ(envelope.signingIdentity.keyID, keyID);
    EXPECT_EQ(envelope.signingIdentity.algorithm, "Ed25519");
    // A 64-byte Ed25519 signature in padded Base64 takes ceil(64 / 3) * 4 = 88 characters.
    EXPECT_EQ(envelope.signingIdentity.signature.size(), 88u);
    // Verifying against the transcript, not the payload alone, shows what the signer actually
    // signs.
    EXPECT_TRUE(ed25519Verify(publicKeyP1(), RepositoryIndexTranscript::data(envelope),
                              *base64Decode(envelope.signingIdentity.signature)));

    // The file form: 377 bytes, no final line feed.
    const auto file = envelope.encoded();
    EXPECT_EQ(file.size(), 377u);
    EXPECT_EQ(sha256Hex(file), "d54ff3c3b4b7e4444d855e8431d26e72176446c19a0c7b5bc171d482433b4dbc");
    // The encoder indents by two spaces, puts a space on each side of the colon, and writes
    // envelopeVersion first.
    EXPECT_EQ(file.substr(0, 27), "{\n  \"envelopeVersion\" : 1,\n");
    EXPECT_EQ(file.back(), '}');
}

TEST(RepositoryIndexSigner, ChecksIdentifiersBeforeTheKey) {
    struct Case {
        std::string repositoryID;
        std::string keyID;
        Bytes privateKey;
        std::string error;
    };
    // Repository IDs are refused for upper case, a doubled dot, a leading dot, a trailing hyphen
    // or emptiness. Key IDs are refused above 128 characters or with a leading hyphen, and private
    // keys are refused unless they are 32 bytes.
    const std::vector<Case> cases = {
        {"demo.repo", std::string(128, 'k'), seed(), "<no error>"},
        {"a-1.b", "k", seed(), "<no error>"},
        {"demo.repo", std::string(129, 'k'), seed(), "invalidKeyID"},
        {"demo.repo", "-k", seed(), "invalidKeyID"},
        {"Demo.repo", "k", seed(), "invalidRepositoryID"},
        {"demo..repo", "k", seed(), "invalidRepositoryID"},
        {".demo", "k", seed(), "invalidRepositoryID"},
        {"demo-", "k", seed(), "invalidRepositoryID"},
        {"", "k", seed(), "invalidRepositoryID"},
        {"demo", "k", Bytes(31, 'a'), "invalidPrivateKey"},
        {"demo", "k", Bytes(33, 'a'), "invalidPrivateKey"},
        {"Demo", "-k", Bytes(31, 'a'), "invalidRepositoryID"},
        {"demo", "-k", Bytes(31, 'a'), "invalidKeyID"},
    };
    // The last two rows fix the order: the repository ID is checked first, then the key ID, and
    // the key length only after both pass.
    for (const auto& c : cases) {
        EXPECT_EQ(failureOf([&] { RepositoryIndexSigner().sign("{}", c.repositoryID, c.keyID, c.privateKey); }),
                  c.error)
            << c.repositoryID << " / " << c.keyID;
    }
    // publicKey applies the same 32-byte rule by itself, and refuses an empty key as well.
    for (std::size_t size : {0u, 31u, 33u}) {
        EXPECT_EQ(failureOf([&] { RepositoryIndexSigner().publicKey(Bytes(size, 'a')); }), "invalidPrivateKey");
    }
}

// A description is the case name with any arguments in parentheses, strings quoted, and labelled
// expected/actual or actual/maximum when there are two; 2097153 is one byte over a 2097152-byte
// maximum.
TEST(RepositorySignatureError, Descriptions) {
    const std::vector<std::pair<SignatureError, std::string>> cases = {
        {SignatureError::unsupportedEnvelopeVersion(2), "unsupportedEnvelopeVersion(2)"},
        {SignatureError::repositoryIdentityMismatch("other.repo", "demo.repo"),
         "repositoryIdentityMismatch(expected: \"other.repo\", actual: \"demo.repo\")"},
        {SignatureError::payloadTooLarge(2097153, 2097152), "payloadTooLarge(actual: 2097153, maximum: 2097152)"},
        {SignatureError::requiredKeyMismatch("other-key", "demo-repository-key"),
         "requiredKeyMismatch(expected: \"other-key\", actual: \"demo-repository-key\")"},
        {SignatureError::unsupportedSignatureAlgorithm("ed25519"), "unsupportedSignatureAlgorithm(\"ed25519\")"},
        {SignatureError::untrustedSigningKey("k"), "untrustedSigningKey(\"k\")"},
        {SignatureError::invalidSigningKey("k"), "invalidSigningKey(\"k\")"},
        {SignatureError::invalidEnvelope(), "invalidEnvelope"},
        {SignatureError::invalidRepositoryID(), "invalidRepositoryID"},
        {SignatureError::invalidKeyID(), "invalidKeyID"},
        {SignatureError::invalidSignatureEncoding(), "invalidSignatureEncoding"},
        {SignatureError::trustedKeyStoreUnavailable(), "trustedKeyStoreUnavailable"},
        {SignatureError::invalidSignature(), "invalidSignature"},
        {SignatureError::invalidPrivateKey(), "invalidPrivateKey"},
    };
    for (const auto& [error, text] : cases) EXPECT_EQ(error.description(), text);
}

// The order is version, repository ID (case-sensitive), payload size, required key ID, algorithm
// name (exact case) and the Base64 form of the signature. Only after these comes one store
// look-up, then the signature check. Every case that fails before the store expects zero calls.
TEST(RepositoryIndexSignatureVerifier, ChecksInOrderAndAsksTheStoreOnlyAtTheEnd) {
    using Change = std::function<void(SignedRepositoryIndexEnvelope&)>;
    // Answers with the requested ID, so the returned key always matches the key ID the verifier
    // asks for.
    const auto trusted = [](const std::string& id) { return TrustedRepositoryKey(id, publicKeyP1()); };
    struct Case {
        const char* name;
        Change change;
        std::function<std::optional<TrustedRepositoryKey>(const std::string&)> store;
        std::string error;
        int storeCalls;
    };
    const std::vector<Case> cases = {
        {"valid", [](auto&) {}, trusted, "<no error>", 1},
        {"version 2 with everything else wrong",
         [](auto& e) {
             // Every other field is broken as well, yet only the version is reported, because it
             // is checked first.
             e.envelopeVersion = 2;
             e.repositoryID = "x";
             e.payload = Bytes(10, 'x');
             e.signingIdentity = {"x", "x", "x"};
         },
         trusted, "unsupportedEnvelopeVersion(2)", 0},
        {"repository in another case", [](auto& e) { e.repositoryID = "Demo.repo"; }, trusted,
         "repositoryIdentityMismatch(expected: \"demo.repo\", actual: \"Demo.repo\")", 0},
        {"payload one byte too large", [](auto& e) { e.payload = Bytes(65, ' '); }, trusted,
         "payloadTooLarge(actual: 65, maximum: 64)", 0},
        {"another key identifier", [](auto& e) { e.signingIdentity.keyID = "other-key"; }, trusted,
         "requiredKeyMismatch(expected: \"demo-repository-key\", actual: \"other-key\")", 0},
        {"lower-case algorithm", [](auto& e) { e.signingIdentity.algorithm = "ed25519"; }, trusted,
         "unsupportedSignatureAlgorithm(\"ed25519\")", 0},
        {"signature with a line feed", [](auto& e) { e.signingIdentity.signature += "\n"; }, trusted,
         "invalidSignatureEncoding", 0},
        {"signature with a space", [](auto& e) { e.signingIdentity.signature.insert(4, " "); }, trusted,
         "invalidSignatureEncoding", 0},
        {"throwing store, wrong signature too",
         [](auto& e) { e.signingIdentity.signature = base64Encode(Bytes(64, 'x')); },
         [](const std::string&) -> std::optional<TrustedRepositoryKey> { throw std::runtime_error("locked"); },
         "trustedKeyStoreUnavailable", 1},
        {"no key", [](auto&) {}, [](const std::string&) { return std::optional<TrustedRepositoryKey>(); },
         "untrustedSigningKey(\"demo-repository-key\")", 1},
        {"key filed under another identifier", [](auto&) {},
         [](const std::string&) { return std::optional(TrustedRepositoryKey("other", publicKeyP1())); },
         "untrustedSigningKey(\"demo-repository-key\")", 1},
        {"stored key of 31 bytes", [](auto&) {},
         [](const std::string& id) { return std::optional(TrustedRepositoryKey(id, Bytes(31, 'a'))); },
         "invalidSigningKey(\"demo-repository-key\")", 1},
        {"another key", [](auto&) {},
         [](const std::string& id) {
             // A well-formed key from a different seed passes the length check but cannot verify
             // the signature.
             return std::optional(TrustedRepositoryKey(id, Ed25519PrivateKey::fromRaw(Bytes(32, 'z'))->publicKey()));
         },
         "invalidSignature", 1},
        {"payload byte changed", [](auto& e) { e.payload[1] = ' '; }, trusted, "invalidSignature", 1},
        {"short signature", [](auto& e) { e.signingIdentity.signature = "AAAA"; }, trusted, "invalidSignature", 1},
    };
    // The payload of the signed index is 70 bytes; a limit of 64 refuses the
    // 65-byte case while the 70-byte originals pass a limit of 70.
    for (const auto& c : cases) {
        // Each case starts from a freshly signed envelope and a new counting store, so changes and
        // counts do not carry over between cases.
        auto envelope = signedEmptyIndex();
        c.change(envelope);
        CountingKeyStore store;
        store.answer = c.store;
        const std::int64_t limit = envelope.payload.size() == 65 ? 64 : 70;
        EXPECT_EQ(failureOf([&] { RepositoryIndexSignatureVerifier(store).verify(envelope, repositoryID, keyID, limit); }),
                  c.error)
            << c.name;
        // The throwing-store case reports the store as unavailable although its signature is also
        // wrong, which shows the store is consulted before the signature is checked.
        EXPECT_EQ(store.calls, c.storeCalls) << c.name;
    }
}

// The limit is inclusive: the 70-byte payload passes a limit of 70 and fails 69. On success,
// verify returns the payload bytes themselves.
TEST(RepositoryIndexSignatureVerifier, ReturnsThePayloadAtTheExactLimit) {
    InMemoryTrustedRepositoryKeyStore store({{keyID, publicKeyP1()}});
    const auto envelope = signedEmptyIndex();
    EXPECT_EQ(RepositoryIndexSignatureVerifier(store).verify(envelope, repositoryID, keyID, 70), emptyIndex);
    EXPECT_EQ(failureOf([&] { RepositoryIndexSignatureVerifier(store).verify(envelope, repositoryID, keyID, 69); }),
              "payloadTooLarge(actual: 70, maximum: 69)");
}

TEST(SignedRepositoryIndexEnvelope, ReadsItsFileFormInAnyLayout) {
    const auto envelope = signedEmptyIndex();
    // Decoding the file form gives back an envelope equal to the one that was encoded.
    const auto reread = decodeJSON(envelope.encoded(), SignedRepositoryIndexEnvelope::fromJSON);
    EXPECT_EQ(reread, envelope);

    // Compact, reordered, with an unknown key: the same envelope, still verifying.
    JSONValue json = envelope.toJSON();
    json.set("comment", "ignored");
    const auto compact = writeJSON(json, {});
    const auto relaid = decodeJSON(compact, SignedRepositoryIndexEnvelope::fromJSON);
    EXPECT_EQ(relaid, envelope);
    InMemoryTrustedRepositoryKeyStore store({{keyID, publicKeyP1()}});
    // The decoded fields still verify after being written in another layout, because the
    // transcript is rebuilt from the fields, not from the file bytes.
    EXPECT_EQ(RepositoryIndexSignatureVerifier(store).verify(relaid, repositoryID, keyID, 2'097'152), emptyIndex);

    struct Case {
        const char* name;
        std::string text;
    };
    const std::string identity = R"("signingIdentity":{"keyID":"k","algorithm":"Ed25519","signature":"AAAA"})";
    // Each text breaks one reader rule: a required version, a numeric version, a Base64 payload
    // (the three characters lack padding), a required signature, and an identity that is an
    // object. Each must throw Error instead of giving a partial envelope.
    const std::vector<Case> unreadable = {
        {"missing version", R"({"repositoryID":"r","payload":"e30=",)" + identity + "}"},
        {"version as text", R"({"envelopeVersion":"1","repositoryID":"r","payload":"e30=",)" + identity + "}"},
        {"payload not Base64", R"({"envelopeVersion":1,"repositoryID":"r","payload":"e30",)" + identity + "}"},
        {"missing signature",
         R"({"envelopeVersion":1,"repositoryID":"r","payload":"e30=","signingIdentity":{"keyID":"k","algorithm":"Ed25519"}})"},
        {"identity not an object", R"({"envelopeVersion":1,"repositoryID":"r","payload":"e30=","signingIdentity":[]})"},
    };
    for (const auto& c : unreadable) {
        EXPECT_THROW(decodeJSON(c.text, SignedRepositoryIndexEnvelope::fromJSON), Error) << c.name;
    }
}

}  // namespace
}  // namespace karvel
