#include "mihon-migration/ThemeSourceProfiling.h"

#include "mihon-migration/KotlinDeclarationReaders.h"
#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/KotlinToken.h"
#include "mihon-migration/MihonSourceAnalyzer.h"
#include "mihon-migration/TextOrdering.h"

namespace karvel::mihon {

namespace {

bool names(const std::vector<std::string>& supertypes, std::string_view name) {
    return std::find(supertypes.begin(), supertypes.end(), name) != supertypes.end();
}

}  // namespace

std::optional<ThemeClassReading> readThemeClass(const std::vector<MihonSourceInput>& inputs, ThemeClassNames theme) {
    // The analyzer's checks come first and its lexing is the profile's: it hands
    // back every input's tokens joined in input order under the standard limits.
    std::vector<KotlinToken> tokens;
    MihonSourceAnalyzer().analyze(inputs, tokens);

    for (const auto& declaration : readClassDeclarations(tokens)) {
        const bool isVariant = names(declaration.supertypes, theme.variant);
        if (!isVariant && !names(declaration.supertypes, theme.base)) continue;
        ThemeClassReading reading;
        reading.inputPaths.reserve(inputs.size());
        for (const auto& input : inputs) reading.inputPaths.push_back(input.path);
        sortCanonical(reading.inputPaths);
        reading.className = declaration.name;
        reading.isVariant = isVariant;
        // The names come back in NFC form from an ordered set, so byte order is
        // already code point order.
        const auto overrides = collectOverrideNames(declaration.body);
        reading.overrideNames.assign(overrides.begin(), overrides.end());
        return reading;
    }
    return std::nullopt;
}

bool declaresTheme(const MihonSourceInput& buildScript, std::span<const std::string_view> themes) {
    const auto tokens = KotlinLexer::tokenize(buildScript.contents, KotlinLexer::standardMaximumBytes,
                                              KotlinLexer::standardMaximumTokens);
    // `theme = "<name>"`: the first two tokens are judged by their text whatever
    // their kind, the third must be a string literal.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].text != "theme" || tokens[i + 1].text != "=") continue;
        const auto value = tokens[i + 2].stringValue();
        if (value && std::find(themes.begin(), themes.end(), *value) != themes.end()) return true;
    }
    return false;
}

}  // namespace karvel::mihon
