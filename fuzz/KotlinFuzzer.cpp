// Lexes the input as Kotlin, then (for UTF-8 text, as the commands require) runs the
// analyzer and the converter on it.

#include "FuzzInput.h"
#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/MihonParsedHTTPSourceConverter.h"
#include "mihon-migration/MihonSourceAnalyzer.h"
#include "platform/Text.h"

using namespace karvel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text = fuzz::bytes(data, size);
    try {
        (void)KotlinLexer::tokenize(text, KotlinLexer::standardMaximumBytes, KotlinLexer::standardMaximumTokens);
    } catch (const Error&) {
    }
    if (!text::isValidUTF8(text)) return 0;
    const std::vector<MihonSourceInput> inputs{MihonSourceInput{"Source.kt", std::string(text)}};
    try {
        (void)MihonSourceAnalyzer().analyze(inputs).toJSON();
    } catch (const Error&) {
    }
    try {
        (void)MihonParsedHTTPSourceConverter().convert(inputs).toJSON();
    } catch (const Error&) {
    }
    return 0;
}
