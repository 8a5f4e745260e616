/*
 * Checks that UnpackedSourcePackageLoader, built with default Limits, reads a package laid out as
 * a directory of named files and refuses each malformed layout with one specific
 * SourcePackageError. Each test makes a fresh TemporaryDirectory, writes files into it, calls load
 * on its path, and compares either the returned SourcePackage or the thrown error. The helpers
 * supply the encoded golden manifest and create symbolic links, so the rules for links,
 * directories and regular files can all be exercised.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "PackagingTestSupport.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/SourcePackageError.h"
#include "packaging/UnpackedSourcePackageLoader.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

// Default-constructed Limits. The errors expected below (262,144 for filters and icon, 8,388,608
// for the payload) are therefore the loader's default maximums.
UnpackedSourcePackageLoader installerLoader() {
    return UnpackedSourcePackageLoader(UnpackedSourcePackageLoader::Limits{});
}

// Encodes the golden manifest with the archive writer's encoder, so a loaded package can be
// compared field for field against goldenManifest().
std::string manifestJSON() {
    return ArchivedSourcePackageWriter::encodedManifest(testing::goldenManifest());
}

// ASSERT inside a void helper only returns from the helper. A failed symlink call marks the test
// failed, but the caller's setup carries on.
void link(const std::string& target, const std::string& path) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
}

TEST(UnpackedSourcePackageLoader, LoadsTheDirectoryForm) {
    testing::TemporaryDirectory directory;
    directory.write("manifest.json", manifestJSON());
    directory.write("source.json", "{}");
    directory.write("filters.json", "[]");
    directory.write("notes.txt", "not looked at");
    // The expected package has no icon (nullopt) and holds the filters as bytes. notes.txt is an
    // unrecognised name, so it is ignored rather than rejected.
    SourcePackage package = installerLoader().load(directory.path());
    EXPECT_EQ(package, (SourcePackage{testing::goldenManifest(), "{}", std::nullopt, Bytes("[]")}));
}

TEST(UnpackedSourcePackageLoader, RefusesWhatIsNotAPackage) {
    using E = SourcePackageError;
    // Each case pairs a setup that shapes the directory with the exact error that load must throw
    // for it.
    struct Case {
        const char* name;
        std::function<void(testing::TemporaryDirectory&)> setUp;
        E expected;
    };
    auto withManifest = [](testing::TemporaryDirectory& d) { d.write("manifest.json", manifestJSON()); };
    std::vector<Case> cases = {
        {"empty directory", [](auto&) {}, E::manifestInvalid()},
        {"linked manifest",
         [](auto& d) {
             d.write("real.json", manifestJSON());
             d.write("source.json", "{}");
             link(d.file("real.json"), d.file("manifest.json"));
         },
         E::manifestInvalid()},
        {"manifest not a manifest", [](auto& d) { d.write("manifest.json", "{}"); }, E::manifestInvalid()},
        {"manifest directory",
         [](auto& d) { ASSERT_EQ(::mkdir(d.file("manifest.json").c_str(), 0700), 0); },
         E::manifestInvalid()},
        {"only source.js beside a declarative manifest",
         [&](auto& d) {
             // A source.js alone does not count as the payload for this manifest, so the error is
             // payloadMissing, not a malformed payload.
             withManifest(d);
             d.write("source.js", "");
         },
         E::payloadMissing()},
        {"linked payload",
         [&](auto& d) {
             withManifest(d);
             d.write("real", "{}");
             link(d.file("real"), d.file("source.json"));
         },
         E::payloadNotRegularFile()},
        {"payload directory",
         [&](auto& d) {
             withManifest(d);
             ASSERT_EQ(::mkdir(d.file("source.json").c_str(), 0700), 0);
         },
         E::payloadMissing()},
        {"linked icon",
         [&](auto& d) {
             withManifest(d);
             d.write("source.json", "{}");
             link(d.file("source.json"), d.file("icon.png"));
         },
         E::payloadNotRegularFile()},
        {"filters of 262,145 bytes",
         [&](auto& d) {
             withManifest(d);
             d.write("source.json", "{}");
             d.write("filters.json", std::string(262145, ' '));
         },
         E::filtersTooLarge(262145, 262144)},
        {"icon of 262,145 bytes",
         [&](auto& d) {
             withManifest(d);
             d.write("source.json", "{}");
             d.write("icon.png", std::string(262145, ' '));
         },
         E::iconTooLarge(262145, 262144)},
        {"payload over its limit",
         [&](auto& d) {
             withManifest(d);
             d.write("source.json", std::string(8388609, ' '));
         },
         E::payloadTooLarge(8388609, 8388608)},
    };
    // Each case gets its own directory. If load returns normally, the case is recorded as a
    // failure under its name. Any exception other than SourcePackageError escapes and fails the
    // test.
    for (const auto& c : cases) {
        testing::TemporaryDirectory directory;
        c.setUp(directory);
        try {
            installerLoader().load(directory.path());
            ADD_FAILURE() << c.name;
        } catch (const SourcePackageError& error) {
            EXPECT_EQ(error, c.expected) << c.name;
        }
    }
}

TEST(UnpackedSourcePackageLoader, ADirectoryNamedIconIsNoIcon) {
    testing::TemporaryDirectory directory;
    directory.write("manifest.json", manifestJSON());
    directory.write("source.json", "{}");
    // A directory named icon.png is skipped as an absent icon. A linked icon.png, by contrast, is
    // an error.
    ASSERT_EQ(::mkdir(directory.file("icon.png").c_str(), 0700), 0);
    EXPECT_EQ(installerLoader().load(directory.path()).icon, std::nullopt);

    // The manifest limit is set one byte below the manifest's real size, while the 2-byte payload
    // fits within 10. The same directory now fails, which shows the manifest size is checked
    // against Limits.
    UnpackedSourcePackageLoader tight({.manifestBytes = static_cast<std::int64_t>(manifestJSON().size()) - 1,
                                       .payloadBytes = 10,
                                       .resourceBytes = 10});
    EXPECT_THROW(tight.load(directory.path()), SourcePackageError);
}

}  // namespace
}  // namespace karvel
