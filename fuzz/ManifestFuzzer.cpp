// Decodes and validates a manifest as the manifest command does.

#include "FuzzInput.h"
#include "contract/ManifestValidator.h"
#include "contract/SourceManifest.h"
#include "platform/JSONDecoding.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto manifest = decodeJSON(fuzz::bytes(data, size),
                                   [](const JSONField& root) { return SourceManifest::fromJSON(root); });
        ManifestValidator({1, 1}, SemanticVersion(1, 1, 0), SemanticVersion(1, 0, 0)).validate(manifest);
        (void)manifest.version.description();
    } catch (const Error&) {
    }
    return 0;
}
