// Decodes and validates a manifest as the manifest command does.

#include "FuzzInput.h"
#include "contract/AppConfiguration.h"
#include "contract/SourceManifest.h"
#include "platform/JSONDecoding.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto manifest = decodeJSON(fuzz::bytes(data, size),
                                   [](const JSONField& root) { return SourceManifest::fromJSON(root); });
        appManifestValidator().validate(manifest);
        (void)manifest.version.description();
    } catch (const Error&) {
    }
    return 0;
}
