// Times the Kotlin lexer and the declaration readers on hostile generated inputs at
// the callers' limits (2 MiB, 250,000 tokens) and on the fixture sources. Each shape
// runs at a quarter, a half and the whole size: the time per token should stay flat.
//
//     karvel_kotlin_lexer_benchmark [fixtures-directory]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "mihon-migration/KeiyoushiBuildManifestParser.h"
#include "mihon-migration/KotlinDeclarationReaders.h"
#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/MihonSourceAnalyzer.h"

using namespace karvel;

namespace {

// 2'097'152 is 2 × 1024 × 1024. It is both the lexer's byte limit in `measure` and the default
// size that `generate` pads to.
constexpr std::size_t maximumBytes = 2'097'152;
constexpr std::size_t maximumTokens = 250'000;

/// `unit` repeated until `tokens` tokens, then `closing` repeated, padded with a
/// trailing comment to exactly `bytes` bytes.
std::string generate(const std::string& unit, std::size_t unitTokens, std::size_t tokens, const std::string& closing = {},
                     std::size_t bytes = maximumBytes) {
    std::string text;
    // Each repetition costs the unit's tokens plus one closing token when a closing exists. For
    // the nested shape, 240,000 / (3 + 1) = 60,000 units and 60,000 closers, which gives 60,000
    // levels. Without a closing, 250,000 / 3 gives 83,333 units.
    std::size_t count = tokens / (unitTokens + (closing.empty() ? 0 : 1));
    text.reserve(bytes);
    for (std::size_t i = 0; i < count; ++i) text += unit;
    for (std::size_t i = 0; !closing.empty() && i < count; ++i) text += closing;
    if (text.size() + 4 <= bytes) {
        text += "/*";
        text.append(bytes - text.size() - 2, ' ');
        text += "*/";
    }
    return text;
}

double best(const std::function<void()>& work, int rounds = 5) {
    // Starting at 1e300 lets the first round always become the fastest.
    double fastest = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        auto end = std::chrono::steady_clock::now();
        // The minimum over the rounds is kept rather than the mean, so a single slow round from
        // outside noise does not raise the result.
        fastest = std::min(fastest, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return fastest;
}

void measure(const char* label, const std::string& text) {
    std::vector<KotlinToken> tokens;
    // Each round reassigns `tokens`, so the readers below run on the last round's vector. The lex
    // time includes building that vector.
    double lex = best([&] { tokens = KotlinLexer::tokenize(text, maximumBytes, maximumTokens); });
    // All five readers run on the same token vector in every round. Their results are discarded,
    // so only their running time counts.
    double readers = best([&] {
        auto sourceClasses = MihonSourceAnalyzer::readSourceClassDeclarations(tokens);
        auto functions = MihonSourceAnalyzer::collectFunctionNames(tokens);
        auto properties = MihonSourceAnalyzer::readLiteralProperties(tokens);
        auto classes = readClassDeclarations(tokens);
        auto overrides = collectOverrideNames(tokens);
    });
    // Milliseconds times 1e6 give nanoseconds. For example, 10 ms for 250,000 tokens is 10 × 1e6 /
    // 250,000 = 40 ns/token. An empty token list prints 0 instead of dividing by zero.
    double perToken = tokens.empty() ? 0 : (lex + readers) * 1e6 / static_cast<double>(tokens.size());
    std::printf("%-28s %9zu bytes %7zu tokens  lex %8.2f ms  readers %8.2f ms  %7.1f ns/token\n", label, text.size(),
                tokens.size(), lex, readers, perToken);
}

std::string readFile(const std::string& path) {
    // Binary mode keeps the bytes exactly as stored, with no newline translation.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

}  // namespace

int main(int argc, char** argv) {
    struct Shape {
        const char* name;
        std::string unit;
        std::size_t unitTokens;
        std::string closing;
        // Shapes that leave `tokens` out use the full token limit. The nested shape sets 240,000,
        // which divides evenly into units of four tokens.
        std::size_t tokens = maximumTokens;
    };
    const std::vector<Shape> shapes = {
        {"class A { repeated", "class A {", 3, {}},
        {"fun < repeated", "fun <", 2, {}},
        {"classes nested", "class A {", 3, "}", 240'000},  // 60,000 deep
    };
    for (const auto& shape : shapes) {
        // The token budget and the byte size shrink together, so each run keeps the same shape. At
        // /4 that is 62,500 tokens in 524,288 bytes.
        for (std::size_t divisor : {4, 2, 1}) {
            std::string label = std::string(shape.name) + " /" + std::to_string(divisor);
            measure(label.c_str(), generate(shape.unit, shape.unitTokens, shape.tokens / divisor, shape.closing,
                                            maximumBytes / divisor));
        }
    }

    std::string here = __FILE__;
    // Without an argument, the fixtures are found relative to this source file's directory, taken
    // from `__FILE__` up to its last '/'.
    const std::string fixtures = argc > 1 ? argv[1] : here.substr(0, here.rfind('/')) + "/../tests/fixtures";
    const std::vector<std::string> files = {
        "keiyoushi-mini/src/en/democonvert/src/example/democonvert/DemoConvert.kt",
        "keiyoushi-mini/src/en/demotypical/src/example/demotypical/DemoTypical.kt",
        "keiyoushi-mini/src/es/demomadara/DemoMadara.kt",
        "keiyoushi-mini/src/en/democonvert/build.gradle.kts",
    };
    for (const auto& file : files) {
        std::string text = readFile(fixtures + "/" + file);
        // The label is the file name after the last '/'.
        measure(file.substr(file.rfind('/') + 1).c_str(), text);
    }
    // The build script is the last entry of `files`, so it is read again here for the parser
    // timing.
    std::string script = readFile(fixtures + "/" + files.back());
    // A single parse is short, so it gets 50 rounds. Each round also constructs the parser and the
    // input value.
    double parse = best([&] { KeiyoushiBuildManifestParser().parse(MihonSourceInput{"build.gradle.kts", script}); }, 50);
    std::printf("%-28s parse %.3f ms\n", "build.gradle.kts", parse);
    return 0;
}
