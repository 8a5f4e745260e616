// Reads a publish configuration ("orvane-publish.json") as the publish command
// does: decode, schema, validation, and every project path it names resolved
// against the project directory.

#include "FuzzInput.h"
#include "cli/PublicationConfiguration.h"
#include "platform/JSONDecoding.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto configuration = decodeJSON(fuzz::bytes(data, size), cli::PublicationConfiguration::fromJSON);
        // A configuration written back must read as the same configuration.
        if (!(decodeJSON(configuration.encoded(), cli::PublicationConfiguration::fromJSON) == configuration))
            __builtin_trap();
        if (configuration.schemaVersion != 1) return 0;
        configuration.validate();
        const auto& source = configuration.source;
        for (const std::string* path : {&source.manifest, &source.payload, &source.privateKey,
                                        &configuration.repository.privateKey, &configuration.outputDirectory}) {
            try {
                (void)cli::resolveProjectPath(*path, "/project");
            } catch (const Error&) {
            }
        }
        for (const auto* path : {&source.icon, &source.filters})
            if (*path) (void)cli::resolveProjectPath(**path, "/project");
    } catch (const Error&) {
    }
    return 0;
}
