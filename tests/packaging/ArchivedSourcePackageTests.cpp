/*
 * Tests the zip-based source-package loader and writer. The loader tests build archives byte by
 * byte with buildZip from RawZipEntry values, so a case can set a CRC, host system, attribute bits
 * or local name on its own. Each case then checks that the loader accepts the archive or throws
 * one exact SourcePackageError. The writer tests write packages and load them back, inspect the
 * zip bytes the writer produces, and check that oversize parts and any existing output path are
 * refused. loadError and writeError turn a thrown error into an optional, so table cases can
 * compare against an expected error or nullopt.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "PackagingTestSupport.h"
#include "RawZip.h"
#include "packaging/ArchivedSourcePackageLoader.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/SourcePackageAuthoringError.h"
#include "packaging/SourcePackageError.h"
#include "packaging/SourcePackageSigner.h"
#include "packaging/ZipArchive.h"
#include "support/TestSupport.h"

namespace karvel {
namespace {

/// The names in a directory, hidden ones included, sorted by bytes.
std::vector<std::string> namesIn(const std::string& path, bool includeHidden) {
    std::vector<std::string> names;
    // Each listing entry is dropped after the loop, so its name is moved out rather than copied.
    for (auto& entry : listDirectory(path, includeHidden)) names.push_back(std::move(entry.name));
    return names;
}

using testing::buildZip;
using testing::RawZipEntry;
using testing::storedEntry;

// A default-constructed loader applies its default limits, and the expected errors below are
// written against those defaults.
ArchivedSourcePackageLoader frontEndLoader() {
    return ArchivedSourcePackageLoader();
}

ArchivedSourcePackageWriter frontEndWriter(FileSystem& fileSystem = systemFileSystem()) {
    // The clock is static, so every writer made here shares one fixed time; the file system
    // parameter lets a test pass in RacingFileSystem.
    static FixedClock clock(Date{1715000000});
    return ArchivedSourcePackageWriter(ArchivedSourcePackageWriter::Limits{}, clock, fileSystem);
}

std::string manifestJSON(SourceImplementation implementation = SourceImplementation::declarative) {
    // Only the implementation differs from the golden manifest, and the writer's own encoder
    // produces the bytes the loader tests feed in.
    SourceManifest manifest = testing::goldenManifest();
    manifest.implementation = implementation;
    return ArchivedSourcePackageWriter::encodedManifest(manifest);
}

// Returns the SourcePackageError that loadData throws, or nullopt when it loads; any other
// exception escapes and fails the test.
std::optional<SourcePackageError> loadError(const std::string& archive,
                                            const ArchivedSourcePackageLoader& loader = frontEndLoader()) {
    try {
        loader.loadData(archive);
    } catch (const SourcePackageError& error) {
        return error;
    }
    return std::nullopt;
}

// Same pattern for the writer: a thrown SourcePackageAuthoringError becomes the result, and a
// write that returns normally gives nullopt.
std::optional<SourcePackageAuthoringError> writeError(const std::function<void()>& write) {
    try {
        write();
    } catch (const SourcePackageAuthoringError& error) {
        return error;
    }
    return std::nullopt;
}

TEST(ArchivedSourcePackageLoader, FrontEndLimitsOnHostileArchives) {
    auto manifest = storedEntry("manifest.json", manifestJSON());
    auto payload = storedEntry("source.json", "{}");
    auto icon = storedEntry("icon.png", "PNG");
    auto filters = storedEntry("filters.json", "[]");
    // The case names imply a compressed size of 10, so a declared 1010 gives a ratio of 101 and is
    // refused, while 1000 gives exactly 100 and is accepted.
    auto ratio = [](std::uint32_t declared) {
        RawZipEntry entry = testing::thousandFromTen("source.json");
        entry.declaredSize = declared;
        return entry;
    };
    auto damaged = storedEntry("source.json", "{}");
    // 12345 does not match the CRC of "{}", so the stored bytes fail their check.
    damaged.crc = 12345;
    auto dosDirectory = storedEntry("icon.png", "");
    // Host system 0 with attribute bit 0x10 marks an MS-DOS directory; the name has no trailing
    // slash, so the loader must read the attribute to refuse it.
    dosDirectory.system = 0;
    dosDirectory.externalAttributes = 0x10;
    auto renamedLocally = storedEntry("icon.png", "PNG");
    // Only the local header carries the traversal name; the central directory still says icon.png,
    // and the mismatch alone must make the archive invalid.
    renamedLocally.localName = "../../.profile";
    // Declares 10 bytes but inflates to 70000 bytes past the payload maximum, so the loader has to
    // count the bytes it actually inflates, not trust the declared size.
    auto underDeclared = testing::deflatedEntry("source.json", std::string(8388608 + 70000, 'x'));
    underDeclared.declaredSize = 10;

    using E = SourcePackageError;
    struct Case {
        const char* name;
        std::vector<RawZipEntry> entries;
        std::optional<E> expected;
    };
    // Icon and filters may be absent, as the second case shows. A fifth entry is reported as too
    // many entries, even though its name is also unknown. An empty archive, or one with no
    // manifest, gives manifestInvalid rather than a separate missing-entry error.
    std::vector<Case> cases = {
        {"four valid entries", {manifest, payload, icon, filters}, std::nullopt},
        {"entries in any order", {filters, payload, manifest}, std::nullopt},
        {"a fifth entry", {manifest, payload, icon, filters, storedEntry("zzz", "")},
         E::tooManyArchiveEntries(4)},
        {"empty", {}, E::manifestInvalid()},
        {"no manifest", {payload}, E::manifestInvalid()},
        {"directory icon.png", {manifest, payload, testing::directoryEntry("icon.png")},
         E::unexpectedArchiveEntry("icon.png")},
        {"DOS directory icon.png", {manifest, payload, dosDirectory}, E::unexpectedArchiveEntry("icon.png")},
        {"trailing slash", {manifest, payload, storedEntry("icon.png/", "")},
         E::unexpectedArchiveEntry("icon.png/")},
        {"link icon.png", {manifest, payload, testing::linkEntry("icon.png", "/etc/passwd")},
         E::unexpectedArchiveEntry("icon.png")},
        {"Manifest.json", {storedEntry("Manifest.json", manifestJSON()), payload},
         E::unexpectedArchiveEntry("Manifest.json")},
        {"x/manifest.json", {storedEntry("x/manifest.json", manifestJSON()), payload},
         E::unexpectedArchiveEntry("x/manifest.json")},
        {"declarative with source.js", {manifest, payload, storedEntry("source.js", "")},
         E::unexpectedArchiveEntry("source.js")},
        {"source.native without source.json", {manifest, storedEntry("source.native", "")},
         E::payloadMissing()},
        {"source.json twice", {manifest, payload, payload}, E::duplicateArchiveEntry("source.json")},
        {"ratio 101", {manifest, ratio(1010)}, E::compressionRatioExceeded("source.json")},
        {"ratio 100", {manifest, ratio(1000)}, std::nullopt},
        {"manifest of 262,145 bytes", {storedEntry("manifest.json", std::string(262145, ' ')), payload},
         E::payloadTooLarge(262145, 262144)},
        {"icon one byte over", {manifest, payload, storedEntry("icon.png", std::string(262145, 'i'))},
         E::iconTooLarge(262145, 262144)},
        {"filters one byte over",
         {manifest, payload, storedEntry("filters.json", std::string(262145, 'f'))},
         E::filtersTooLarge(262145, 262144)},
        {"damaged CRC", {manifest, damaged}, E::archiveInvalid()},
        {"local name differs from the central one", {manifest, payload, renamedLocally}, E::archiveInvalid()},
        {"NUL in a name", {manifest, payload, storedEntry(std::string("icon.png\0.sh", 12), "")},
         E::unexpectedArchiveEntry(std::string("icon.png\0.sh", 12))},
        {"manifest not JSON", {storedEntry("manifest.json", "{"), payload}, E::manifestInvalid()},
        {"manifest not a manifest", {storedEntry("manifest.json", "{}"), payload}, E::manifestInvalid()},
        {"native manifest",
         {storedEntry("manifest.json", manifestJSON(SourceImplementation::native)), payload},
         E::unsupportedImplementation(SourceImplementation::native)},
    };
    for (const auto& c : cases) {
        // Each case builds a fresh archive, and the streamed name tells which case failed.
        EXPECT_EQ(loadError(buildZip(c.entries)), c.expected) << c.name;
    }

    auto withNul = loadError(buildZip({manifest, payload, storedEntry(std::string("icon.png\0.sh", 12), "")}));
    ASSERT_TRUE(withNul);
    EXPECT_EQ(withNul->description(), "unexpectedArchiveEntry(\"icon.png\\u{0}.sh\")");

    auto error = loadError(buildZip({manifest, underDeclared}));
    ASSERT_TRUE(error) << "under-declared Deflate entry";
    EXPECT_EQ(error->kind(), E::Kind::payloadTooLarge);
    EXPECT_EQ(error->maximum(), 8388608);
    EXPECT_GT(error->actual(), 8388608);
    // The reported size may pass the maximum by at most 32768 bytes, so the loader stops within
    // that margin rather than inflating the whole entry.
    EXPECT_LE(error->actual(), 8388608 + 32768);
}

TEST(ArchivedSourcePackageLoader, LoadsWhatItFinds) {
    auto archive = buildZip({storedEntry("manifest.json", manifestJSON()),
                             testing::thousandFromTen("source.json"), storedEntry("filters.json", "")});
    SourcePackage package = frontEndLoader().loadData(archive);
    EXPECT_EQ(package.manifest, testing::goldenManifest());
    EXPECT_EQ(package.payload, std::string(1000, 'a'));
    // An absent icon stays nullopt while an empty filters.json loads as empty Bytes, so absence
    // and emptiness stay distinct.
    EXPECT_EQ(package.icon, std::nullopt);
    EXPECT_EQ(package.filters, Bytes());
}

TEST(ArchivedSourcePackageLoader, ArchiveLimitAndGarbage) {
    ArchivedSourcePackageLoader small({.archiveBytes = 100});
    // 101 bytes of garbage give archiveTooLarge, not archiveInvalid, so size is checked before any
    // zip parsing.
    EXPECT_EQ(loadError(std::string(101, 'z'), small), SourcePackageError::archiveTooLarge(101, 100));
    EXPECT_EQ(loadError("not a zip"), SourcePackageError::archiveInvalid());
    EXPECT_EQ(loadError(""), SourcePackageError::archiveInvalid());
}

TEST(ArchivedSourcePackageLoader, LoadFromRefusesAnythingButARegularFile) {
    testing::TemporaryDirectory directory;
    std::string archive = buildZip({storedEntry("manifest.json", manifestJSON()),
                                    storedEntry("source.json", "{}")});
    std::string regular = directory.write("p.mangasource", archive);
    std::string link = directory.file("link.mangasource");
    ASSERT_EQ(::symlink(regular.c_str(), link.c_str()), 0);
    std::string fifo = directory.file("fifo");
    // Nothing ever opens the FIFO for writing, so the test finishes only if load refuses it
    // without waiting to read it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(frontEndLoader().load(regular).payload, "{}");
    // A symlink is refused even though it points at the valid archive; only a regular file opened
    // directly is loaded.
    for (const std::string& path : {link, directory.path(), fifo, directory.file("missing")}) {
        try {
            frontEndLoader().load(path);
            ADD_FAILURE() << path;
        } catch (const SourcePackageError& error) {
            EXPECT_EQ(error, SourcePackageError::archiveInvalid()) << path;
        }
    }

    // 10485761 zero bytes are not a zip, yet the error is archiveTooLarge, so load checks the file
    // size before reading the content.
    std::string large = directory.write("large", std::string(10485761, '\0'));
    try {
        frontEndLoader().load(large);
        ADD_FAILURE();
    } catch (const SourcePackageError& error) {
        EXPECT_EQ(error, SourcePackageError::archiveTooLarge(10485761, 10485760));
        EXPECT_EQ(error.description(), "archiveTooLarge(actual: 10485761, maximum: 10485760)");
    }
}

SourcePackage signedPackage(std::optional<Bytes> icon, std::optional<Bytes> filters) {
    // Signs the golden manifest and a fixed payload with the rfcSeed, so callers vary only the
    // icon and filters.
    return SourcePackageSigner().sign(testing::goldenManifest(), "{\"a\":1}", icon, filters,
                                      testing::rfcSeed());
}

TEST(ArchivedSourcePackageWriter, WriteThenLoadGivesAnEqualPackage) {
    testing::TemporaryDirectory directory;
    for (bool withResources : {false, true}) {
        SourcePackage package = withResources ? signedPackage(Bytes("\x89PNG"), Bytes("[]"))
                                              : signedPackage(std::nullopt, std::nullopt);
        // The deep/er path does not exist yet, so write must create the missing parent
        // directories.
        std::string path = directory.file(withResources ? "deep/er/full.mangasource" : "bare.mangasource");
        frontEndWriter().write(package, path);
        EXPECT_EQ(frontEndLoader().load(path), package);
    }
    auto bytes = frontEndWriter().archiveData(signedPackage(Bytes("PNG"), std::nullopt));
    auto reader = ZipArchiveReader::open(bytes);
    ASSERT_TRUE(reader);
    std::vector<std::string> names;
    for (const auto& entry : reader->entries()) {
        names.push_back(entry.name);
        // Equal sizes show that every entry is stored, not compressed.
        EXPECT_EQ(entry.size, entry.compressedSize) << "stored";
    }
    // No filters.json entry appears because filters are nullopt, and the entries follow this fixed
    // order.
    EXPECT_EQ(names, (std::vector<std::string>{"manifest.json", "source.json", "icon.png"}));
    // Each central directory record says: made on Unix, a regular file, rw-r--r--.
    std::size_t records = 0;
    // Each match of PK\x01\x02 starts one central directory record.
    for (auto at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        ++records;
        // Offset 5 is the high byte of "version made by", which names the host system.
        EXPECT_EQ(static_cast<unsigned char>(bytes[at + 5]), 3) << "made on Unix";
        std::uint32_t attributes = 0;
        // The external attributes sit at offset 38 in little-endian order, so the bytes are read
        // from the highest byte down.
        for (int i = 3; i >= 0; --i) attributes = (attributes << 8) | static_cast<unsigned char>(bytes[at + 38 + i]);
        // The Unix mode lives in the upper 16 bits; 0100644 is a regular file with mode 644.
        EXPECT_EQ(attributes >> 16, 0100644u);
    }
    EXPECT_EQ(records, 3u);
    std::string manifest;
    // Entry 0 is manifest.json, as the order checked above shows.
    reader->extract(0, [&](std::string_view chunk) { manifest.append(chunk); });
    // The encoder writes forward slashes as \/ and adds no whitespace between tokens.
    EXPECT_NE(manifest.find("\"homepageURL\":\"https:\\/\\/example.com\""), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find(' '), std::string::npos);
}

TEST(ArchivedSourcePackageWriter, RefusesOversizeParts) {
    // resourceBytes caps the icon and the filters alike, and the other limits keep their defaults.
    ArchivedSourcePackageWriter writer({.payloadBytes = 10, .resourceBytes = 4});
    SourcePackage package = signedPackage(std::nullopt, std::nullopt);
    using E = SourcePackageAuthoringError;
    struct Case {
        const char* name;
        std::function<void(SourcePackage&)> change;
        E expected;
    };
    std::vector<Case> cases = {
        {"native", [](auto& p) { p.manifest.implementation = SourceImplementation::native; },
         E::unsupportedImplementation(SourceImplementation::native)},
        {"payload", [](auto& p) { p.payload = std::string(11, 'p'); }, E::payloadTooLarge(11, 10)},
        {"icon", [](auto& p) { p.icon = Bytes(5, 'i'); }, E::iconTooLarge(5, 4)},
        {"filters", [](auto& p) { p.filters = Bytes(5, 'f'); }, E::filtersTooLarge(5, 4)},
    };
    for (const auto& c : cases) {
        // Each case changes its own copy, so the changes never add up across cases.
        SourcePackage changed = package;
        c.change(changed);
        EXPECT_EQ(writeError([&] { writer.archiveData(changed); }), c.expected) << c.name;
    }
    std::int64_t manifestSize =
        static_cast<std::int64_t>(ArchivedSourcePackageWriter::encodedManifest(package.manifest).size());
    // A limit one byte below the encoded manifest makes the error report the exact size and limit.
    ArchivedSourcePackageWriter tinyManifest({.manifestBytes = manifestSize - 1, .payloadBytes = 100, .resourceBytes = 100});
    EXPECT_EQ(writeError([&] { tinyManifest.archiveData(package); }),
              E::manifestTooLarge(manifestSize, manifestSize - 1));
    ArchivedSourcePackageWriter tinyArchive({.payloadBytes = 100, .archiveBytes = 100, .resourceBytes = 100});
    // The parts all fit, but the archive limit of 100 does not; only the kind is checked, because
    // the archive's real size depends on how it is encoded.
    auto archiveError = writeError([&] { tinyArchive.archiveData(package); });
    ASSERT_TRUE(archiveError);
    EXPECT_EQ(archiveError->kind(), E::Kind::archiveTooLarge);
}

/// Creates a file at the output path just before the writer moves its own into place.
class RacingFileSystem final : public FileSystem {
public:
    void writeNewFile(const std::string& path, std::string_view bytes, bool ownerOnly) override {
        // Fills the path before the real create-only write, so that write finds the path taken, as
        // if another process had won the race.
        testing::writeFile(path, "raced");
        FileSystem::writeNewFile(path, bytes, ownerOnly);
    }
};

TEST(ArchivedSourcePackageWriter, NeverReplacesAnything) {
    testing::TemporaryDirectory directory;
    SourcePackage package = signedPackage(std::nullopt, std::nullopt);
    std::string existing = directory.write("existing", "keep");
    EXPECT_EQ(writeError([&] { frontEndWriter().write(package, existing); }),
              SourcePackageAuthoringError::outputAlreadyExists());
    EXPECT_EQ(testing::readFile(existing), "keep");

    std::string dangling = directory.file("dangling");
    ASSERT_EQ(::symlink(directory.file("nowhere").c_str(), dangling.c_str()), 0);
    // A directory at the output path is refused as not being a regular file.
    EXPECT_EQ(writeError([&] { frontEndWriter().write(package, directory.path()); }),
              SourcePackageAuthoringError::outputNotRegularFile());
    EXPECT_EQ(writeError([&] { frontEndWriter().write(package, dangling); }),
              SourcePackageAuthoringError::outputNotRegularFile());
    // Writing through the dangling link would have created its target, so its absence shows the
    // link was not followed.
    EXPECT_EQ(fileKind(directory.file("nowhere")), FileKind::missing);

    // Nothing exists below a regular file: the write goes on and fails making the parent.
    EXPECT_THROW(frontEndWriter().write(package, existing + "/p.mangasource"), FileError);
    // The failed write under a regular file left the file's contents alone.
    EXPECT_EQ(testing::readFile(existing), "keep");

    RacingFileSystem racing;
    std::string raced = directory.file("raced.mangasource");
    EXPECT_EQ(writeError([&] { frontEndWriter(racing).write(package, raced); }),
              SourcePackageAuthoringError::outputAlreadyExists());
    // The writer reports outputAlreadyExists and leaves the racing file's contents in place.
    EXPECT_EQ(testing::readFile(raced), "raced");
    // Only the three entries the test made remain, so the failed writes left no temporary files
    // behind.
    EXPECT_EQ(namesIn(directory.path(), true),
              (std::vector<std::string>{"dangling", "existing", "raced.mangasource"}));
}

}  // namespace
}  // namespace karvel
