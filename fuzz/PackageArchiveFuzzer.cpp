// Loads the input as a package archive (ZIP bytes) under the front end's limits.

#include "FuzzInput.h"
#include "packaging/ArchivedSourcePackageLoader.h"
#include "packaging/SourcePackageError.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const ArchivedSourcePackageLoader loader(ArchivedSourcePackageLoader::Limits{});
    try {
        (void)loader.loadData(fuzz::bytes(data, size));
    } catch (const SourcePackageError&) {
    }
    return 0;
}
