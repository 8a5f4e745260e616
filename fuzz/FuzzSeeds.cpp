// Writes the seed corpus of every fuzz target, made from the test fixtures:
//     karvel_fuzz_seeds <tests/fixtures> <output folder>
// leaves one folder per target below the output folder.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "contract/SourceManifest.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "platform/JSONDecoding.h"

namespace fs = std::filesystem;
using namespace karvel;

namespace {

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeSeed(const fs::path& folder, const std::string& name, const std::string& bytes) {
    fs::create_directories(folder);
    std::ofstream(folder / name, std::ios::binary) << bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: karvel_fuzz_seeds <fixtures> <output>\n";
        return 2;
    }
    const fs::path fixtures = argv[1], out = argv[2];
    const std::string manifest = readAll(fixtures / "contract/m.json");
    const std::string definition = readAll(fixtures / "declarative/d.json");
    const std::string index = readAll(fixtures / "packaging/index-v2.json");
    const std::string page = readAll(fixtures / "html/listing.html");

    writeSeed(out / "json_reader", "manifest.json", manifest);
    writeSeed(out / "json_reader", "definition.json", definition);
    writeSeed(out / "json_reader", "index.json", index);
    writeSeed(out / "manifest", "manifest.json", manifest);
    writeSeed(out / "definition", "definition.json", definition);

    const char* paths[] = {"search.endpoint.url", "*.format", "sources[]", "sources[*]",
                           "sources[max:version]", "sources[id=en.example]"};
    int n = 0;
    for (const char* path : paths) {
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
        if (entry.is_regular_file() && (extension == ".kt" || extension == ".kts" || extension == ".KT"))
            writeSeed(out / "kotlin", "source-" + std::to_string(n++), readAll(entry.path()));
    }

    SourcePackage package;
    package.manifest = decodeJSON(manifest, [](const JSONField& root) { return SourceManifest::fromJSON(root); });
    package.payload = definition;
    FixedClock clock(Date{1715000000});
    ArchivedSourcePackageWriter writer(262144, 8388608, 10485760, 262144, clock);
    writeSeed(out / "package_archive", "package.zip", writer.archiveData(package));
    package.filters = std::string("[]");
    writeSeed(out / "package_archive", "package-with-filters.zip", writer.archiveData(package));
    return 0;
}
