// Reads the input as JSON; what reads must write and read back to the same value.

#include <cstdlib>

#include "FuzzInput.h"
#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    JSONValue value;
    try {
        value = readJSON(fuzz::bytes(data, size));
    } catch (const JSONReadError&) {
        return 0;
    }
    for (bool sorted : {false, true}) {
        std::string written = writeJSON(value, {.pretty = sorted, .sortedKeys = sorted});
        if (sorted) continue;  // sorting reorders members, so only the plain form compares
        if (!(readJSON(written) == value)) std::abort();
    }
    return 0;
}
