// Input: a path on the first line, a JSON document after it.

#include "FuzzInput.h"
#include "parsing/JSONPath.h"
#include "platform/JSONReader.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto [pathText, document] = fuzz::firstLineAndRest(fuzz::bytes(data, size));
    auto segments = parseJSONPath(pathText);
    if (!segments) return 0;
    JSONValue value;
    try {
        value = readJSON(document);
    } catch (const JSONReadError&) {
        return 0;
    }
    if (auto found = evaluateJSONPath(*segments, value)) (void)found->toJSON();
    return 0;
}
