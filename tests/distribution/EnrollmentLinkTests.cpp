/*
 * Tests the link layer used for enrollment: the payload encoder and decoder, the generic link
 * writer and reader with their length limit, and the repository and publisher codecs'
 * decodeImportURL. decodeImportURL checks scheme, host, path, query and total length before
 * decoding the payload as a descriptor. The file also checks that the publisher codec's encode,
 * preview, decode and importURL agree for the demo publisher, and which descriptors and byte
 * strings each codec refuses. Errors are compared by their description text, with an empty text
 * meaning success.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>

#include "EnrollmentTestSupport.h"
#include "distribution/OrvaneLink.h"
#include "distribution/PublisherEnrollmentCodec.h"
#include "distribution/PublisherEnrollmentError.h"
#include "distribution/RepositoryEnrollmentDescriptorCodec.h"
#include "distribution/RepositoryEnrollmentImportError.h"

namespace karvel {
namespace {

using testing::failureText;
using testing::url;

// The demo publisher from which each refusal case is derived, keyed with the p1 public key.
const PublisherEnrollmentDescriptor demoPublisher{1, "demo-publisher-key", testing::p1(), "Demo Dev"};

TEST(LinkPayload, EncodesWithoutPaddingAndReadsEitherAlphabet) {
    // Output uses the URL-safe alphabet with no padding; the decoder takes that form or the
    // standard alphabet with = padding.
    EXPECT_EQ(encodeLinkPayload("\xfb\xff"), "-_8");
    EXPECT_EQ(decodeLinkPayload("-_8"), "\xfb\xff");
    EXPECT_EQ(decodeLinkPayload("+/8="), "\xfb\xff");
    EXPECT_EQ(decodeLinkPayload(""), "");
    EXPECT_EQ(decodeLinkPayload("abcde"), std::nullopt);  // 1 over a multiple of 4
    EXPECT_EQ(decodeLinkPayload("ab=c"), std::nullopt);   // misplaced padding
    // A space is rejected rather than skipped.
    EXPECT_EQ(decodeLinkPayload("ab c"), std::nullopt);
}

TEST(OrvaneLinkWriter, EncodesQueryValuesAndKeepsTheLimit) {
    // The kind gives the host, the path and the longest allowed link text; 200 leaves room for
    // this link.
    const OrvaneLinkKind kind{"source", "/install", 200};
    const std::array<std::pair<std::string_view, std::string_view>, 2> items{
        {{"url", "https://h.example/a b?x=1&y=+#é%"}, {"publisher", "-_"}}};
    const auto link = makeOrvaneLink(kind, items);
    ASSERT_TRUE(link);
    // Space becomes %20, and =, &, +, #, % and é (as its two UTF-8 bytes) are escaped while :, /
    // and ? stay, so the value's own = and & cannot split the link's items.
    EXPECT_EQ(link->text(), "orvane://source/install?url=https://h.example/a%20b?x%3D1%26y%3D%2B%23%C3%A9%25&publisher=-_");

    // The reader gets back exactly what was written, in the order of its names.
    const std::array<std::string_view, 2> names{"publisher", "url"};
    const OrvaneLinkKind roomy{"source", "/install", 200};
    const auto values = readOrvaneLink(*link, roomy, names);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (std::vector<std::string>{"-_", "https://h.example/a b?x=1&y=+#é%"}));

    const auto size = link->text().size();
    // The limit is inclusive: a link exactly as long as its limit is written and read, and a limit
    // one shorter refuses it both ways.
    EXPECT_TRUE(makeOrvaneLink({"source", "/install", size}, items));
    EXPECT_FALSE(makeOrvaneLink({"source", "/install", size - 1}, items));
    EXPECT_TRUE(readOrvaneLink(*link, {"source", "/install", size}, names));
    EXPECT_FALSE(readOrvaneLink(*link, {"source", "/install", size - 1}, names));
}

TEST(EnrollmentLinkReaders, ApplyTheLinkRulesBeforeThePayload) {
    const RepositoryEnrollmentDescriptorCodec repositories;
    const PublisherEnrollmentCodec publishers;
    const std::string repositoryPayload = encodeLinkPayload(repositories.encode(testing::demoDescriptor()));
    const std::string publisherPayload = encodeLinkPayload(publishers.encode(demoPublisher));
    // Standard Base64 with padding, to show the reader also takes the + / = alphabet.
    const std::string plainPayload = base64Encode(repositories.encode(testing::demoDescriptor()));
    struct Case {
        const char* name;
        std::string tail;  // after "orvane://" (repository) or the same with "publisher"
        std::string error;
    };
    // The link rules, from the cases: scheme and host ignore case and a port is allowed. The path
    // must be exactly /enroll, with no final slash, fragment or user. The query must hold one
    // lowercase payload item whose value has a valid Base64 length. An empty payload passes these
    // rules and fails only as a descriptor.
    const std::vector<Case> cases = {
        {"as written", "repository/enroll?payload=" + repositoryPayload, ""},
        {"capitals in scheme and host", "REPOSITORY/enroll?payload=" + repositoryPayload, ""},
        {"a port", "repository:8443/enroll?payload=" + repositoryPayload, ""},
        {"plain Base64 with +, / and =", "repository/enroll?payload=" + plainPayload, ""},
        {"path in capitals", "repository/Enroll?payload=" + repositoryPayload, "invalidImportURL"},
        {"path with a final /", "repository/enroll/?payload=" + repositoryPayload, "invalidImportURL"},
        {"empty fragment", "repository/enroll?payload=" + repositoryPayload + "#", "invalidImportURL"},
        {"user", "u@repository/enroll?payload=" + repositoryPayload, "invalidImportURL"},
        {"no query", "repository/enroll", "invalidImportURL"},
        {"? without items", "repository/enroll?", "invalidImportURL"},
        {"second payload", "repository/enroll?payload=" + repositoryPayload + "&payload=" + repositoryPayload,
         "invalidImportURL"},
        {"extra item", "repository/enroll?payload=" + repositoryPayload + "&x=1", "invalidImportURL"},
        {"name in capitals", "repository/enroll?Payload=" + repositoryPayload, "invalidImportURL"},
        {"payload without =", "repository/enroll?payload", "invalidImportURL"},
        {"payload 1 over a multiple of 4", "repository/enroll?payload=abcde", "invalidImportURL"},
        {"another host", "publisher/enroll?payload=" + repositoryPayload, "invalidImportURL"},
        {"empty payload", "repository/enroll?payload=", "invalidDescriptor"},
    };
    for (const auto& c : cases) {
        // Each case is read once with a lowercase and once with an uppercase scheme.
        for (const std::string scheme : {"orvane://", "ORVANE://"}) {
            const auto link = URL::parse(scheme + c.tail);
            ASSERT_TRUE(link) << c.name;
            EXPECT_EQ(failureText([&] { repositories.decodeImportURL(*link); }), c.error) << c.name;
        }
    }
    // The publisher reader follows the same rules with its own host.
    EXPECT_EQ(failureText([&] { publishers.decodeImportURL(url("orvane://Publisher:1/enroll?payload=" + publisherPayload)); }), "");
    EXPECT_EQ(failureText([&] { publishers.decodeImportURL(url("orvane://publisher/enroll?payload=" + publisherPayload + "#")); }),
              "invalidImportURL");
    EXPECT_EQ(failureText([&] { publishers.decodeImportURL(url("orvane://repository/enroll?payload=" + publisherPayload)); }),
              "invalidImportURL");
    EXPECT_EQ(failureText([&] { publishers.decodeImportURL(url("orvane://publisher/enroll?payload=")); }),
              "invalidDescriptor");
}

TEST(EnrollmentLinkReaders, RefuseOneByteOverTheLimitBeforeParsing) {
    // A payload of "A"s decodes to zero bytes, too many for the codec; the port
    // pads the link to the size wanted. At the limit the payload reaches the
    // codec; one byte more (a longer port) is refused before it is read.
    struct Sized {
        URL link;
        std::size_t decodedBytes;
    };
    const auto linkOfSize = [](std::string_view host, std::size_t size) {
        // Traced for the repository at 131,072: the fixed text plus the host is 25 + 10 = 35
        // characters. The payload is (131,072 - 35 - 2) / 4 * 4 = 131,032 As, and the port takes
        // the remaining 4 digits after its colon; 131,032 As decode to 98,274 bytes. Subtracting 2
        // before rounding keeps at least one port digit.
        const std::size_t fixed = std::string_view("orvane:///enroll?payload=").size() + host.size();
        const std::size_t payload = (size - fixed - 2) / 4 * 4;
        const std::string port = ":" + std::string(size - fixed - payload - 1, '1');
        return Sized{url("orvane://" + std::string(host) + port + "/enroll?payload=" + std::string(payload, 'A')),
                     payload / 4 * 3};
    };
    const RepositoryEnrollmentDescriptorCodec repositories;
    const auto atRepositoryLimit = linkOfSize("repository", 131'072);
    ASSERT_EQ(atRepositoryLimit.link.text().size(), 131'072u);
    EXPECT_EQ(failureText([&] { repositories.decodeImportURL(atRepositoryLimit.link); }),
              "dataTooLarge(actual: " + std::to_string(atRepositoryLimit.decodedBytes) + ", maximum: 65536)");
    const auto overRepositoryLimit = linkOfSize("repository", 131'073);
    ASSERT_EQ(overRepositoryLimit.link.text().size(), 131'073u);
    // At 131,073 the payload grows to 131,036 As and the port shrinks to one digit, and the whole
    // link is refused as invalidImportURL.
    EXPECT_EQ(failureText([&] { repositories.decodeImportURL(overRepositoryLimit.link); }), "invalidImportURL");

    const PublisherEnrollmentCodec publishers;
    // For the publisher the fixed text is 34 characters, so 16,384 gives a 16,348-character
    // payload, decoding to 12,261 bytes against a maximum of 8,192.
    const auto atPublisherLimit = linkOfSize("publisher", 16'384);
    ASSERT_EQ(atPublisherLimit.link.text().size(), 16'384u);
    EXPECT_EQ(failureText([&] { publishers.decodeImportURL(atPublisherLimit.link); }),
              "dataTooLarge(actual: " + std::to_string(atPublisherLimit.decodedBytes) + ", maximum: 8192)");
    const auto overPublisherLimit = linkOfSize("publisher", 16'385);
    ASSERT_EQ(overPublisherLimit.link.text().size(), 16'385u);
    EXPECT_EQ(failureText([&] { publishers.decodeImportURL(overPublisherLimit.link); }), "invalidImportURL");
}

TEST(PublisherEnrollmentCodec, EncodesTheDemoDescriptorAndReadsItsLinkBack) {
    const PublisherEnrollmentCodec codec;
    const std::string bytes = codec.encode(demoPublisher);
    // The encoding is 155 bytes of pretty-printed JSON whose keys begin with developerName.
    EXPECT_EQ(bytes.size(), 155u);
    EXPECT_EQ(sha256Hex(bytes), "ddd0b662398cfb28a1ca14c67cfc6804af3f2c0c5ca7b9aa8792f6677ee84f65");
    EXPECT_EQ(bytes.substr(0, 32), "{\n  \"developerName\" : \"Demo Dev\"");
    // The preview pairs the descriptor with the p1 fingerprint, and decoding the bytes returns the
    // same preview.
    const PublisherEnrollmentPreview expected{demoPublisher, testing::p1Fingerprint};
    EXPECT_EQ(codec.preview(demoPublisher), expected);
    EXPECT_EQ(codec.decode(bytes), expected);
    const URL link = codec.importURL(demoPublisher);
    // The link's payload is the encoded bytes in link Base64.
    EXPECT_EQ(link.text(), "orvane://publisher/enroll?payload=" + encodeLinkPayload(bytes));
    EXPECT_EQ(codec.decodeImportURL(link), expected);
    EXPECT_EQ(codec.importURL(demoPublisher), link);  // sorted keys make the link stable
}

TEST(PublisherEnrollmentCodec, Refusals) {
    const PublisherEnrollmentCodec codec;
    // Copies the demo publisher and applies one change to it.
    const auto with = [](const std::function<void(PublisherEnrollmentDescriptor&)>& change) {
        PublisherEnrollmentDescriptor descriptor = demoPublisher;
        change(descriptor);
        return descriptor;
    };
    struct Case {
        const char* name;
        PublisherEnrollmentDescriptor descriptor;
        std::string error;
    };
    // From the cases: the schema version is checked before the key ID. A key ID may be 128
    // characters but not 129, and may not start with . or _ or contain a line feed. The public key
    // must be exactly 32 bytes, and an empty developer name is accepted. The demo encoding is 155
    // bytes with an 8-byte name, so a 8,100-byte name gives 147 + 8,100 = 8,247 bytes.
    const std::vector<Case> cases = {
        {"schema 2 before a bad key ID", with([](auto& d) { d.schemaVersion = 2, d.keyID = "-k"; }),
         "unsupportedSchema(2)"},
        {"key ID of 128", with([](auto& d) { d.keyID = std::string(128, 'k'); }), ""},
        {"key ID of 129", with([](auto& d) { d.keyID = std::string(129, 'k'); }), "invalidKeyID"},
        {"key ID starting with .", with([](auto& d) { d.keyID = ".k"; }), "invalidKeyID"},
        {"key ID starting with _", with([](auto& d) { d.keyID = "_k"; }), "invalidKeyID"},
        {"key ID with a line feed", with([](auto& d) { d.keyID = "key\n"; }), "invalidKeyID"},
        {"31-byte key", with([](auto& d) { d.publicKey.pop_back(); }), "invalidPublicKey"},
        {"33-byte key", with([](auto& d) { d.publicKey += 'x'; }), "invalidPublicKey"},
        {"empty developer name", with([](auto& d) { d.developerName.clear(); }), ""},
        {"developer name past 8,192 bytes", with([](auto& d) { d.developerName = std::string(8'100, 'x'); }),
         "dataTooLarge(actual: 8247, maximum: 8192)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failureText([&] { codec.encode(c.descriptor); }), c.error) << c.name;
        // Size refusals are checked on encode only; every other error must come from preview as
        // well.
        if (c.error.starts_with("dataTooLarge")) continue;
        EXPECT_EQ(failureText([&] { codec.preview(c.descriptor); }), c.error) << c.name;
    }
    // A descriptor of exactly 8,192 bytes is written.
    EXPECT_EQ(codec.encode(with([](auto& d) { d.developerName = std::string(8'045, 'x'); })).size(), 8'192u);

    const std::string good = codec.encode(demoPublisher);
    // Builds bad inputs by editing the good encoding; only the first match is replaced.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // More than 8,192 bytes are refused by size before parsing. A renamed or string-typed
    // schemaVersion, or a public key with - or _ in place of /, is an invalid descriptor. An
    // unknown extra key is accepted, and schema 2 is reported as unsupported.
    const std::vector<std::pair<std::string, std::string>> decoded = {
        {std::string(8'193, ' '), "dataTooLarge(actual: 8193, maximum: 8192)"},
        {"not JSON", "invalidDescriptor"},
        {replaced("\"schemaVersion\"", "\"schema\""), "invalidDescriptor"},
        {replaced("\"schemaVersion\" : 1", "\"schemaVersion\" : \"1\""), "invalidDescriptor"},
        {replaced("S/7T", "S_7T"), "invalidDescriptor"},
        {replaced("S/7T", "S-7T"), "invalidDescriptor"},
        {replaced("{", "{\"extra\" : true,"), ""},
        {replaced("\"schemaVersion\" : 1", "\"schemaVersion\" : 2"), "unsupportedSchema(2)"},
    };
    for (const auto& [bytes, error] : decoded)
        EXPECT_EQ(failureText([&, &input = bytes] { codec.decode(input); }), error) << bytes.substr(0, 80);
}

}  // namespace
}  // namespace karvel
