#include "mihon-migration/MadaraSelectorConfigurationParser.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "mihon-migration/KotlinDeclarationReaders.h"
#include "mihon-migration/KotlinLexer.h"
#include "mihon-migration/MadaraSelectorConfigurationError.h"
#include "mihon-migration/MadaraSourceProfiler.h"

namespace karvel {

namespace {

using Tokens = std::span<const KotlinToken>;

constexpr std::string_view altNameSelector = "altNameSelector";
constexpr std::string_view descriptionSelector = "mangaDetailsSelectorDescription";
constexpr std::string_view statusSelector = "mangaDetailsSelectorStatus";
constexpr std::string_view pageImagesSelector = "pageListParseSelector";
constexpr std::string_view filterFlag = "filterNonMangaItems";
constexpr std::array<std::string_view, 4> supportedSelectors = {altNameSelector, descriptionSelector, statusSelector,
                                                                pageImagesSelector};
// Overrides a configuration leaves alone: the baseline reads dates and paths its own way.
constexpr std::array<std::string_view, 2> toleratedNames = {"chapterDateFormat", "mangaSubString"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

/// The body of the first class built on the theme, each file read on its own;
/// `tokens` keeps the file it was found in.
std::optional<Tokens> findThemeClassBody(const std::vector<MihonSourceInput>& inputs,
                                         std::vector<KotlinToken>& tokens) {
    for (const auto& input : inputs) {
        tokens = KotlinLexer::tokenize(input.contents, KotlinLexer::standardMaximumBytes,
                                       KotlinLexer::standardMaximumTokens);
        for (const auto& declaration : readClassDeclarations(tokens)) {
            const auto& supertypes = declaration.supertypes;
            const auto names = [&](std::string_view name) {
                return std::find(supertypes.begin(), supertypes.end(), name) != supertypes.end();
            };
            if (names(MadaraSourceProfiler::themeClass) || names(MadaraSourceProfiler::noAjaxClass)) {
                return declaration.body;
            }
        }
    }
    return std::nullopt;
}

/// The literal values of `override val|var <name> = <literal>` for the supported
/// names, and the supported names whose value is anything else.
struct LiteralOverrides {
    std::map<std::string, std::string, std::less<>> values;
    /// Ordered, so the error names the smallest.
    std::set<std::string> nonLiteral;
};

LiteralOverrides readLiteralOverrides(Tokens body) {
    LiteralOverrides overrides;
    const std::size_t count = body.size();
    const auto skipNewlines = [&](std::size_t index) {
        while (index < count && body[index].kind == KotlinTokenKind::newline) ++index;
        return index;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (body[i].text != "override") continue;
        // Functions are not read: only `val` and `var` start a candidate.
        const std::size_t keyword = skipNewlines(i + 1);
        if (keyword == count || (body[keyword].text != "val" && body[keyword].text != "var")) continue;
        const std::size_t nameIndex = skipNewlines(keyword + 1);
        if (nameIndex == count) continue;
        const std::string& name = body[nameIndex].text;
        const bool isFlag = name == filterFlag;
        if (!isFlag && !listed(supportedSelectors, name)) continue;

        const std::size_t equals = skipNewlines(nameIndex + 1);
        const std::size_t value = equals == count ? count : skipNewlines(equals + 1);
        // A type annotation, a getter or a missing value is no plain literal.
        if (equals == count || body[equals].text != "=" || value == count) {
            overrides.nonLiteral.insert(name);
            continue;
        }
        // The value must stand alone: nothing but the end of the line or of the
        // statement may follow it, so `"a" + "b"` and `f()` are refused.
        const std::size_t after = value + 1;
        if (after < count && body[after].kind != KotlinTokenKind::newline && body[after].text != ";" &&
            body[after].text != "}") {
            overrides.nonLiteral.insert(name);
            continue;
        }
        const auto& token = body[value];
        if (isFlag ? (token.text == "true" || token.text == "false") : token.hasStringValue()) {
            overrides.values.insert_or_assign(name, token.text);
        } else {
            overrides.nonLiteral.insert(name);
        }
    }
    return overrides;
}

}  // namespace

MadaraSelectorConfiguration MadaraSelectorConfigurationParser::parse(const std::vector<MihonSourceInput>& inputs) const {
    const auto profile = MadaraSourceProfiler().profile(inputs);
    if (profile.compatibility != MadaraCompatibility::configurationRequired) {
        throw MadaraSelectorConfigurationError::notConfigurationCandidate();
    }
    std::vector<KotlinToken> tokens;
    const auto body = findThemeClassBody(inputs, tokens);
    if (!body) throw MadaraSelectorConfigurationError::notConfigurationCandidate();

    auto overrides = readLiteralOverrides(*body);
    if (!overrides.nonLiteral.empty()) {
        throw MadaraSelectorConfigurationError::nonLiteralOverride(*overrides.nonLiteral.begin());
    }
    for (const auto& name : profile.overrideNames) {
        if (name != filterFlag && !listed(supportedSelectors, name) && !listed(toleratedNames, name)) {
            throw MadaraSelectorConfigurationError::unsupportedOverride(name);
        }
    }

    const auto take = [&](std::string_view name) -> std::optional<std::string> {
        const auto found = overrides.values.find(name);
        if (found == overrides.values.end()) return std::nullopt;
        return std::move(found->second);
    };
    MadaraSelectorConfiguration configuration;
    configuration.alternativeTitles = take(altNameSelector);
    configuration.description = take(descriptionSelector);
    configuration.status = take(statusSelector);
    configuration.pageImages = take(pageImagesSelector);
    configuration.filtersNonMangaItems = take(filterFlag) != std::optional<std::string>("false");
    return configuration;
}

}  // namespace karvel
