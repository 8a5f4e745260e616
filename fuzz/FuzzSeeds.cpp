// Writes the seed corpus of every fuzz target, made from the test fixtures:
//     karvel_fuzz_seeds <tests/fixtures> <output folder>
// leaves one folder per target below the output folder.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "contract/SourceManifest.h"
#include "distribution/OrvaneLink.h"
#include "distribution/PublisherEnrollmentCodec.h"
#include "distribution/SignedRepositoryIndexEnvelope.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "platform/JSONDecoding.h"

namespace fs = std::filesystem;
using namespace karvel;

namespace {

std::string readAll(const fs::path& path) {
    // The istreambuf iterators read every byte of the file into the returned string, and binary
    // mode leaves the bytes untranslated.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
    // The folder and any missing parents are created before each write. The default `ofstream`
    // mode replaces an existing seed of the same name.
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: karvel_fuzz_seeds <fixtures> <output>\n";
        // A wrong argument count prints the usage and exits with status 2.
        return 2;
    }
    const fs::path fixtures = argv[1], out = argv[2];
    // The four fixtures shared by several targets are read once and reused below.
    const std::string manifest = readAll(fixtures / "contract/m.json");
    const std::string definition = readAll(fixtures / "declarative/d.json");
    const std::string index = readAll(fixtures / "packaging/index-v2.json");
    const std::string page = readAll(fixtures / "html/listing.html");

    // Each output folder is named after a fuzz target, and `json_reader` gets all three JSON
    // documents.
    writeSeed(out / "json_reader", "manifest.json", manifest);
    writeSeed(out / "json_reader", "definition.json", definition);
    writeSeed(out / "json_reader", "index.json", index);
    writeSeed(out / "manifest", "manifest.json", manifest);
    writeSeed(out / "definition", "definition.json", definition);

    const char* paths[] = {"search.endpoint.url", "*.format", "sources[]", "sources[*]",
                           "sources[max:version]", "sources[id=en.example]"};
    int n = 0;
    for (const char* path : paths) {
        // Each seed is a path, a newline, then a document, which is the layout `firstLineAndRest`
        // splits. `n` advances only on the second write, so each path's pair shares one number, as
        // in definition-0 and index-0.
        writeSeed(out / "json_path", "definition-" + std::to_string(n), std::string(path) + "\n" + definition);
        writeSeed(out / "json_path", "index-" + std::to_string(n++), std::string(path) + "\n" + index);
    }

    const char* selectors[] = {"div.list-truyen-item-wrap > a[data-id]",
                               ":has(a[data-id]) ~ div",
                               "ul li:nth-child(2n+1)",
                               "a:contains(two):not([title])",
                               "[xlink:href], use",
                               "td a[href$=ree], p > b i:matchesOwn(^ital)",
                               "div:eq(0) img[src^=/c/]"};
    n = 0;
    for (const char* selector : selectors)
        writeSeed(out / "html_select", "page-" + std::to_string(n++), std::string(selector) + "\n" + page);

    n = 0;
    for (const auto& entry : fs::recursive_directory_iterator(fixtures / "keiyoushi-mini")) {
        std::string extension = entry.path().extension().string();
        // The extension comparison is case-sensitive, so ".kt", ".kts" and ".KT" are matched and
        // ".Kt" is not. Seeds are numbered in directory iteration order, which the standard leaves
        // unspecified.
        if (entry.is_regular_file() && (extension == ".kt" || extension == ".kts" || extension == ".KT"))
            writeSeed(out / "kotlin", "source-" + std::to_string(n++), readAll(entry.path()));
    }

    SourcePackage package;
    package.manifest = decodeJSON(manifest, [](const JSONField& root) { return SourceManifest::fromJSON(root); });
    package.payload = definition;
    // The writer reads this fixed clock, so it sees the same date on every run.
    FixedClock clock(Date{1715000000});
    ArchivedSourcePackageWriter writer(ArchivedSourcePackageWriter::Limits{}, clock);
    writeSeed(out / "package_archive", "package.zip", writer.archiveData(package));
    package.filters = std::string("[]");
    writeSeed(out / "package_archive", "package-with-filters.zip", writer.archiveData(package));

    const std::string repositoryEnrollment = readAll(fixtures / "distribution/demo.mangarepo");
    // The payload is encoded from the enrollment file. The link seed below wraps that same payload
    // in an orvane link.
    const std::string repositoryPayload = encodeLinkPayload(repositoryEnrollment);
    writeSeed(out / "enrollment", "repository.mangarepo", repositoryEnrollment);
    writeSeed(out / "enrollment", "repository-payload", repositoryPayload);
    writeSeed(out / "enrollment", "repository-link", "orvane://repository/enroll?payload=" + repositoryPayload);
    // The enrollment fuzzer's transport always fails, so this address seed never leads to a fetch.
    writeSeed(out / "enrollment", "repository-address", "https://repo.example.org/demo.mangarepo");
    const PublisherEnrollmentDescriptor publisher{
        .schemaVersion = 1, .keyID = "demo-publisher-key", .publicKey = Bytes(32, '\x2a'), .developerName = "Demo"};
    const PublisherEnrollmentCodec publisherCodec;
    writeSeed(out / "enrollment", "publisher.json", publisherCodec.encode(publisher));
    writeSeed(out / "enrollment", "publisher-link", publisherCodec.importURL(publisher).text());

    SignedRepositoryIndexEnvelope envelope;
    envelope.repositoryID = "demo.repo";
    envelope.payload = index;
    // 86 characters plus "==" make 88 base64 characters, the encoded length of 64 bytes, which is
    // the size of an Ed25519 signature.
    envelope.signingIdentity = {.keyID = "demo-repository-key", .algorithm = "Ed25519",
                                .signature = std::string(86, 'A') + "=="};
    writeSeed(out / "repository_index", "envelope.json", envelope.encoded());
    // The bare index is seeded as well, because the repository index fuzzer reads input that is no
    // envelope as an index.
    writeSeed(out / "repository_index", "index.json", index);

    writeSeed(out / "publish_configuration", "orvane-publish.json",
              readAll(fixtures / "publication/orvane-publish.json"));

    // One small valid file of each store, as the store writes it.
    writeSeed(out / "stores", "sources.json",
              R"({"schemaVersion":1,"sources":{"en.example":{"activeVersion":"1.2.0","installedAt":700000000,)"
              R"("isEnabled":true,"signingKeyID":"demo-publisher-key","sourceID":"en.example","updatedAt":700000100}}})");
    // Everything outside the two raw strings is built at runtime, since the 64-character digest is
    // inserted with `std::string(64, 'a')`.
    writeSeed(out / "stores", "freshness.json",
              R"({"records":{"demo.repo":{"indexDigest":")" + std::string(64, 'a') +
                  R"(","latestGeneratedAt":700000000.25,"observedAt":700000100,"repositoryID":"demo.repo"}},)"
                  R"("schemaVersion":1})");
    writeSeed(out / "stores", "trusted-repositories.json",
              R"({"records":[{"allowedDomains":["repo.example.org"],"enrolledAt":"2026-12-13T20:00:00Z",)"
              R"("feedbackURL":"mailto:ops@example.org","id":"demo.repo","indexURL":"https:\/\/repo.example.org\/index.json",)"
              R"("keyFingerprint":"21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9",)"
              R"("keyID":"demo-repository-key","operatorName":"Demo Operator"}],"schemaVersion":1})");
    // Each preference value is an object naming its kind with an "_0" member. The seed covers the
    // string, bool, integer and strings kinds.
    writeSeed(out / "stores", "preferences.json",
              R"({"schemaVersion":1,"values":{"en.example":{"language":{"string":{"_0":"en"}},)"
              R"("nsfw":{"bool":{"_0":false}},"pageSize":{"integer":{"_0":20}},)"
              R"("tags":{"strings":{"_0":["a","b"]}}}}})");
    return 0;
}
