// Decodes a signed repository index envelope, builds the bytes its signature
// covers, and decodes and validates its payload as the index readers do. Input
// that is no envelope is read as a bare index too.

#include "FuzzInput.h"
#include "distribution/RepositoryIndexTranscript.h"
#include "distribution/SignedRepositoryIndexEnvelope.h"
#include "packaging/RepositoryIndexValidator.h"
#include "packaging/SourceRepositoryIndex.h"
#include "platform/JSONDecoding.h"

using namespace karvel;

namespace {

void readIndex(std::string_view bytes) {
    try {
        auto index = decodeJSON(bytes, SourceRepositoryIndex::fromJSON);
        RepositoryIndexValidator(5000).validate(index);
    } catch (const Error&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::bytes(data, size);
    std::optional<SignedRepositoryIndexEnvelope> envelope;
    try {
        envelope = decodeJSON(input, SignedRepositoryIndexEnvelope::fromJSON);
    } catch (const Error&) {
    }
    if (!envelope) {
        readIndex(input);
        return 0;
    }
    try {
        (void)RepositoryIndexTranscript::data(*envelope);
        // An envelope written back must read as the same envelope.
        auto again = decodeJSON(envelope->encoded(), SignedRepositoryIndexEnvelope::fromJSON);
        if (!(again == *envelope)) __builtin_trap();
    } catch (const Error&) {
    }
    readIndex(envelope->payload);
    return 0;
}
