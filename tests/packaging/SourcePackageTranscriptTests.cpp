/*
 * Pins the exact bytes of the transcript that the signer signs. Each field is one line of the form
 * byte length, colon, value, and lines are joined by newlines with none at the end. The lines
 * helper splits a transcript back into those lines for comparison. The tests fix every line, the
 * total size and the hash for goldenManifest. They show which manifest edits leave the transcript
 * unchanged and where optional fields land once they are set.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "PackagingTestSupport.h"
#include "packaging/SourcePackageTranscript.h"

namespace karvel {
namespace {

using testing::goldenManifest;
using testing::url;

// Splits on every newline and keeps the final segment, so a trailing newline would add an empty
// last element and an empty input gives one empty string.
std::vector<std::string> lines(const Bytes& transcript) {
    std::vector<std::string> result;
    std::size_t start = 0;
    while (true) {
        auto end = transcript.find('\n', start);
        // When no newline remains, end is npos and this substr takes the rest of the string.
        result.push_back(transcript.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return result;
}

TEST(SourcePackageTranscript, GoldenManifestGivesTheExactLines) {
    Bytes transcript = SourcePackageTranscript::data(goldenManifest());
    // Prefixes count bytes, not characters: "Exämple" has 7 characters, but its UTF-8 "ä" takes 2
    // bytes, giving 8. Absent optional fields still take a line, written as "0:".
    std::vector<std::string> expected = {
        "17:source-package-v1",
        "1:1",
        "15:dev.example.src",
        "8:Exämple",
        "3:Dev",
        "5:1.2.3",
        "5:1.1.0",
        "5:1.0.0",
        "5:en,fr",
        "4:teen",
        "0:",
        "5:false",
        "27:api.example.com,example.com",
        "15:cookies,network",
        "11:declarative",
        "19:https://example.com",
        "23:https://example.com/src",
        "0:",
        "64:44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a",
        "0:",
        "0:",
        "5:pub-1",
        "7:Ed25519",
        "27:descriptors:horror,violence",
    };
    EXPECT_EQ(lines(transcript), expected);
    EXPECT_EQ(transcript.size(), 351u);
    // The transcript has no trailing newline, so a signer and a verifier that built one
    // differently would disagree.
    EXPECT_NE(transcript.back(), '\n');
    EXPECT_EQ(sha256Hex(transcript),
              "ef57db33d3e53179f5d3bfcc01b2bde9fc740b9312fb2d9281f2f05c6e696105");
}

// Each edit must leave the transcript identical. Lists are sorted before they are joined,
// maxAppVersion and the signature are left out, and the integrity hash is lowercased.
TEST(SourcePackageTranscript, FieldsOutsideTheSignatureLeaveItUnchanged) {
    Bytes golden = SourcePackageTranscript::data(goldenManifest());
    struct Case {
        const char* name;
        std::function<void(SourceManifest&)> change;
    };
    std::vector<Case> cases = {
        {"languages order", [](auto& m) { m.languages = {"en", "fr"}; }},
        {"domains order", [](auto& m) { m.allowedDomains = {"api.example.com", "example.com"}; }},
        {"descriptors order",
         [](auto& m) { m.content.descriptors = {ContentDescriptor::horror, ContentDescriptor::violence}; }},
        {"maxAppVersion", [](auto& m) { m.maxAppVersion = SemanticVersion(9, 0, 0); }},
        {"signature", [](auto& m) { m.signingIdentity.signature = "something else"; }},
        {"hash case", [](auto& m) {
             std::transform(m.integrityHash.begin(), m.integrityHash.end(), m.integrityHash.begin(),
                            ::toupper);
         }},
    };
    for (const auto& c : cases) {
        SourceManifest manifest = goldenManifest();
        c.change(manifest);
        EXPECT_EQ(SourcePackageTranscript::data(manifest), golden) << c.name;
    }
}

TEST(SourcePackageTranscript, OptionalFieldsAndDescriptorLine) {
    SourceManifest manifest = goldenManifest();
    // With no descriptors, the descriptor line is dropped entirely rather than written as "0:",
    // leaving 23 lines that end with the algorithm.
    manifest.content.descriptors.clear();
    auto noDescriptors = lines(SourcePackageTranscript::data(manifest));
    EXPECT_EQ(noDescriptors.size(), 23u);
    EXPECT_EQ(noDescriptors.back(), "7:Ed25519");

    manifest.content.minimumAge = 18;
    manifest.universalLink = url("https://example.com/open");
    manifest.iconHash = "ABCDEF";
    manifest.filtersHash = "00FF";
    auto withOptionals = lines(SourcePackageTranscript::data(manifest));
    // Optionals fill fixed slots: minimum age at index 10, universal link at 17, icon hash at 19
    // and filters hash at 20.
    EXPECT_EQ(withOptionals[10], "2:18");
    EXPECT_EQ(withOptionals[17], "24:https://example.com/open");
    // Hashes are lowercased in the transcript, so "ABCDEF" becomes "6:abcdef".
    EXPECT_EQ(withOptionals[19], "6:abcdef");
    EXPECT_EQ(withOptionals[20], "4:00ff");
}

TEST(SourcePackageTranscript, CapabilitiesSortByNameNotDeclaration) {
    SourceManifest manifest = goldenManifest();
    manifest.capabilities = {SourceCapability::webSession, SourceCapability::authentication,
                             SourceCapability::selfHostedServer, SourceCapability::imageProcessing};
    auto result = lines(SourcePackageTranscript::data(manifest));
    // The capabilities come out in alphabetical name order, not in the order they were set or
    // declared.
    EXPECT_EQ(result[13], "58:authentication,imageProcessing,selfHostedServer,webSession");
}

}  // namespace
}  // namespace karvel
