/*
 * Checks that a repository enrollment descriptor is built from a checked request, and that the
 * codec writes it to a fixed JSON file and an import link and reads both back into a preview. Its
 * checks must fire in a fixed order. The helper `with` copies the demo descriptor and applies one
 * change, so each case differs from a known-good value only in the field it names. Encoding, link
 * building and decoding run on the same altered descriptors, so all three paths must agree on
 * which error comes first. Size limits are probed one byte past 65,536 on both the read side and
 * the write side.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <functional>

#include "EnrollmentTestSupport.h"
#include "distribution/OrvaneLink.h"
#include "distribution/RepositoryEnrollmentDescriptorCodec.h"
#include "distribution/RepositoryEnrollmentImportError.h"
#include "distribution/RepositoryTrustCoordinatorError.h"
#include "platform/JSONWriter.h"

namespace karvel {
namespace {

using testing::demoDescriptor;
using testing::demoRequest;
using testing::failureText;
using testing::url;

// Builds a fresh demo descriptor for every call before applying the change, so no case sees
// another case's edits.
RepositoryEnrollmentDescriptor with(const std::function<void(RepositoryEnrollmentDescriptor&)>& change) {
    RepositoryEnrollmentDescriptor descriptor = demoDescriptor();
    change(descriptor);
    return descriptor;
}

TEST(RepositoryEnrollmentDescriptor, DescribesACheckedRequest) {
    // Ties the two fixtures together: a descriptor built from the demo request must equal the demo
    // descriptor.
    EXPECT_EQ(RepositoryEnrollmentDescriptor(demoRequest()), demoDescriptor());

    // Domains come out sorted; a feedback address is never carried over.
    RepositoryEnrollmentRequest request = demoRequest();
    // The domains are given out of order on purpose; the expected vector shows the constructor
    // sorting them as cdn, example.org, repo.
    request.allowedDomains = {"repo.example.org", "cdn.example.org", "example.org"};
    request.feedbackURL = url("https://repo.example.org/feedback");
    const RepositoryEnrollmentDescriptor descriptor(request);
    EXPECT_EQ(descriptor.allowedDomains, (std::vector<std::string>{"cdn.example.org", "example.org", "repo.example.org"}));
    EXPECT_EQ(descriptor.feedbackURL, std::nullopt);

    request = demoRequest();
    // The constructor refuses a leading space instead of trimming it, and it reports the refusal
    // by throwing.
    request.operatorName = " Demo";
    try {
        RepositoryEnrollmentDescriptor refused(request);
        // Reached only when the constructor returns normally.
        ADD_FAILURE() << "accepted";
    } catch (const RepositoryTrustCoordinatorError& error) {
        EXPECT_EQ(error, RepositoryTrustCoordinatorError::invalidOperatorName());
    }
}

TEST(RepositoryEnrollmentDescriptorCodec, WritesTheDemoFileAndLink) {
    const RepositoryEnrollmentDescriptorCodec codec;
    const std::string bytes = codec.encode(demoDescriptor());
    // The byte count and the hash pin the exact output. Any change to key order, spacing or number
    // formatting in the encoder fails here. The hash is only compared, never interpreted.
    EXPECT_EQ(bytes.size(), 386u);
    EXPECT_EQ(sha256Hex(bytes), "dd2e46ac419c95d75d9a074d8cf6aa671e16c745586b2c87a6ff6a4f271803e4");
    EXPECT_NE(bytes.find("\"indexURL\" : \"https://repo.example.org/index.json\""), std::string::npos);
    // The pinned form has no trailing newline.
    EXPECT_NE(bytes.back(), '\n');

    const URL link = codec.importURL(demoDescriptor());
    EXPECT_EQ(link.text().size(), 550u);
    EXPECT_EQ(sha256Hex(link.text()), "952f17a3cc80dd3d5fc268702918ba0192cda0fd53e6004bbc2b0d746c79ed12");
    // The link is a fixed prefix followed by the encoded file bytes, so file and link carry the
    // same content.
    EXPECT_EQ(link.text(), "orvane://repository/enroll?payload=" + encodeLinkPayload(bytes));

    // Decoding gives back the request plus the key fingerprint, not the descriptor.
    const RepositoryEnrollmentPreview expected{demoRequest(), testing::p1Fingerprint};
    EXPECT_EQ(codec.decode(bytes), expected);
    EXPECT_EQ(codec.decodeImportURL(link), expected);

    // A feedback address travels in file and link.
    const auto withFeedback = with([](auto& d) { d.feedbackURL = url("mailto:ops@example.org"); });
    // Unlike the constructor from a request, the codec keeps a feedback address that is set
    // directly on the descriptor, through both the file and the link.
    EXPECT_EQ(codec.decode(codec.encode(withFeedback)).request.feedbackURL, url("mailto:ops@example.org"));
    EXPECT_EQ(codec.decodeImportURL(codec.importURL(withFeedback)).request.feedbackURL,
              url("mailto:ops@example.org"));
}

TEST(RepositoryEnrollmentDescriptorCodec, ChecksInOrder) {
    struct Case {
        const char* name;
        RepositoryEnrollmentDescriptor descriptor;
        std::string error;
    };
    // An empty expected string means success; otherwise it is the error's description. The cases
    // that break two rules pin which check runs first: the schema before everything, field
    // validity before domain order, and domain order before the fingerprint.
    const std::vector<Case> cases = {
        {"schema 2 before anything else", with([](auto& d) { d.schemaVersion = 2, d.operatorName = ""; }),
         "unsupportedSchema(2)"},
        {"mailto feedback", with([](auto& d) { d.feedbackURL = url("mailto:ops@example.org"); }), ""},
        {"HTTPS feedback on any host", with([](auto& d) { d.feedbackURL = url("HTTPS://elsewhere.example/f#x"); }), ""},
        {"http feedback", with([](auto& d) { d.feedbackURL = url("http://repo.example.org/f"); }), "invalidDescriptor"},
        {"feedback with a user", with([](auto& d) { d.feedbackURL = url("https://u@repo.example.org/f"); }),
         "invalidDescriptor"},
        {"feedback without scheme", with([](auto& d) { d.feedbackURL = url("/feedback"); }), "invalidDescriptor"},
        {"domains descending", with([](auto& d) { d.allowedDomains = {"repo.example.org", "example.org"}; }),
         "domainsNotNormalized"},
        {"domain twice", with([](auto& d) { d.allowedDomains = {"repo.example.org", "repo.example.org"}; }),
         "domainsNotNormalized"},
        {"unsorted domains and a bad operator name: the preview first",
         with([](auto& d) { d.allowedDomains = {"repo.example.org", "example.org"}, d.operatorName = "x\t"; }),
         "invalidDescriptor"},
        {"unsorted domains and a wrong fingerprint: the domains first",
         with([](auto& d) { d.allowedDomains = {"repo.example.org", "example.org"}, d.keyFingerprint = "00"; }),
         "domainsNotNormalized"},
        {"fingerprint in upper case",
         with([](auto& d) {
             // Upper-casing the same hex digits gives fingerprintMismatch, so the fingerprint is
             // compared exactly and not case-insensitively.
             for (char& c : d.keyFingerprint) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
         }),
         "fingerprintMismatch"},
        {"http index", with([](auto& d) { d.indexURL = url("http://repo.example.org/index.json"); }),
         "invalidDescriptor"},
        {"16-byte key", with([](auto& d) { d.publicKey.resize(16); }), "invalidDescriptor"},
    };
    const RepositoryEnrollmentDescriptorCodec codec;
    for (const auto& c : cases) {
        // encode and importURL must fail with the same error for every case.
        EXPECT_EQ(failureText([&] { codec.encode(c.descriptor); }), c.error) << c.name;
        EXPECT_EQ(failureText([&] { codec.importURL(c.descriptor); }), c.error) << c.name;
        // The file form reaches the same checks.
        EXPECT_EQ(failureText([&] { codec.decode(writePrettyJSON(c.descriptor.toJSON())); }), c.error) << c.name;
    }
}

TEST(RepositoryEnrollmentDescriptorCodec, ReadsTheFileForm) {
    const RepositoryEnrollmentDescriptorCodec codec;
    const std::string good = codec.encode(demoDescriptor());
    // Each `from` must occur in the good file. If find returned npos, replace would throw
    // std::out_of_range instead of producing a case.
    const auto replaced = [&](std::string_view from, std::string_view to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // 65,537 spaces are one byte over the limit and are refused before any parsing. A null
    // feedback address and an unknown member are accepted. A misspelled member name, a changed
    // character inside a value, schema 2 and an added domain that breaks the sort order are all
    // refused.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {std::string(65'537, ' '), "dataTooLarge(actual: 65537, maximum: 65536)"},
        {"[]", "invalidDescriptor"},
        {replaced("{", "{\"feedbackURL\" : null, \"other\" : 1,"), ""},
        {replaced("{", "{\"feedbackURL\" : 7,"), "invalidDescriptor"},
        {replaced("{", "{\"feedbackURL\" : \"not a url\","), "invalidDescriptor"},
        {replaced("\"keyID\"", "\"keyId\""), "invalidDescriptor"},
        {replaced("S/7T", "S_7T"), "invalidDescriptor"},
        {replaced("\"schemaVersion\" : 1", "\"schemaVersion\" : 2"), "unsupportedSchema(2)"},
        {replaced("\"repo.example.org\"\n", "\"repo.example.org\", \"example.org\"\n"), "domainsNotNormalized"},
    };
    // Only the first 120 characters are printed, which keeps the 65,537-byte case readable when it
    // fails.
    for (const auto& [bytes, error] : cases)
        EXPECT_EQ(failureText([&, &input = bytes] { codec.decode(input); }), error) << bytes.substr(0, 120);

    // A descriptor over 65,536 bytes is not written.
    const auto large = with([](auto& d) {
        d.allowedDomains.clear();
        // 3,000 names of 18 characters, plus quotes and separators, push the written file past
        // 65,536 bytes.
        for (int i = 0; i < 3'000; ++i) d.allowedDomains.push_back("d" + std::to_string(10'000 + i) + ".example.org");
        // Every name starting with "d" sorts before "repo.example.org", so appending it last keeps
        // the list sorted and unique. Size is then the only rule the descriptor breaks.
        d.allowedDomains.push_back("repo.example.org");
    });
    // Only the prefix is checked, because the exact size depends on formatting. The full message
    // is printed if the check fails.
    EXPECT_TRUE(failureText([&] { codec.encode(large); }).starts_with("dataTooLarge(actual: ")) << failureText([&] { codec.encode(large); });
}

}  // namespace
}  // namespace karvel
