// Decodes and validates a declarative definition as the definition command does.

#include "FuzzInput.h"
#include "declarative/DeclarativeDefinitionValidator.h"
#include "declarative/DeclarativeSourceDefinition.h"
#include "platform/JSONDecoding.h"

using namespace karvel;

// Any `karvel::Error` from decoding or validation is swallowed, so only crashes and other
// exceptions reach the fuzzer. The function always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto definition = decodeJSON(fuzz::bytes(data, size), [](const JSONField& root) {
            return DeclarativeSourceDefinition::fromJSON(root);
        });
        DeclarativeDefinitionValidator().validate(definition);
    } catch (const Error&) {
    }
    return 0;
}
