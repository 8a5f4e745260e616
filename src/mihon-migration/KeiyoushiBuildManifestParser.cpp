/*
 * Reads the source metadata from a tokenized Kotlin build script. The first top-level keiyoushi
 * block is found by brace matching, and its single source block supplies name, lang and a base
 * URL; name falls back to the keiyoushi block. Assignments are collected only at bracket depth
 * zero of a block, and only when the value is a string or number literal, so nested blocks and
 * computed values are not read. versionCode and contentWarning come from the keiyoushi block and
 * may be absent; a missing or malformed required item throws a KeiyoushiBuildManifestError.
 */
#include "mihon-migration/KeiyoushiBuildManifestParser.h"

#include <charconv>
#include <cstddef>
#include <optional>

#include "mihon-migration/KotlinLexer.h"

namespace karvel {

namespace {

using Tokens = std::span<const KotlinToken>;

// Returns the first non-newline index at or after index, or tokens.size() when only newlines
// remain.
std::size_t skipNewlines(Tokens tokens, std::size_t index) {
    while (index < tokens.size() && tokens[index].kind == KotlinTokenKind::newline) ++index;
    return index;
}

/// The index of the "}" closing the "{" at `opening`, counting brace texts of any kind.
std::optional<std::size_t> matchingBrace(Tokens tokens, std::size_t opening) {
    // depth becomes 1 at the opening brace; e.g. for the tokens { a { } } from index 0, the inner
    // } drops depth to 1 and index 4 is returned. Unbalanced input gives nullopt.
    std::size_t depth = 0;
    for (std::size_t i = opening; i < tokens.size(); ++i) {
        const auto& text = tokens[i].text;
        if (text == "{") {
            ++depth;
        } else if (text == "}") {
            if (depth == 1) return i;
            --depth;
        }
    }
    return std::nullopt;
}

/// The one literal of `custom("...")` calls in the first `baseUrl { }` block.
std::optional<std::string> customBaseURL(Tokens sourceBlock) {
    // Only the first baseUrl block found at the source block's top level is read.
    auto blocks = KeiyoushiBuildManifestParser::findNamedBlocks("baseUrl", sourceBlock);
    if (blocks.empty()) return std::nullopt;
    Tokens block = blocks.front();
    std::vector<std::string_view> values;
    std::size_t i = 0;
    while (i < block.size()) {
        // Every custom call must have exactly the shape ( literal ), newlines allowed; a single
        // malformed call rejects the whole block.
        if (block[i].text != "custom") {
            ++i;
            continue;
        }
        std::size_t open = skipNewlines(block, i + 1);
        if (open >= block.size() || block[open].text != "(") return std::nullopt;
        std::size_t literal = skipNewlines(block, open + 1);
        if (literal >= block.size() || block[literal].kind != KotlinTokenKind::stringLiteral) return std::nullopt;
        std::size_t close = skipNewlines(block, literal + 1);
        if (close >= block.size() || block[close].text != ")") return std::nullopt;
        values.push_back(block[literal].text);
        i = close + 1;
    }
    // Zero or several custom literals give no URL; no choice is made between alternatives.
    if (values.size() != 1) return std::nullopt;
    return std::string(values.front());
}

std::optional<std::string> contentWarning(Tokens block) {
    // Matches contentWarning = ContentWarning . X with newlines allowed between tokens and yields
    // X's text; nested blocks are searched too, and the first full match wins.
    static constexpr std::string_view shape[] = {"=", "ContentWarning", "."};
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (block[i].text != "contentWarning") continue;
        std::size_t next = i + 1;
        bool matches = true;
        for (auto expected : shape) {
            next = skipNewlines(block, next);
            if (next >= block.size() || block[next].text != expected) {
                matches = false;
                break;
            }
            ++next;
        }
        if (!matches) continue;
        next = skipNewlines(block, next);
        if (next < block.size() && block[next].kind == KotlinTokenKind::identifier) return block[next].text;
    }
    return std::nullopt;
}

const KotlinToken* entry(const std::map<std::string, const KotlinToken*>& assignments, const char* key) {
    auto found = assignments.find(key);
    return found == assignments.end() ? nullptr : found->second;
}

// A key bound to a number literal counts as absent here.
const KotlinToken* stringEntry(const std::map<std::string, const KotlinToken*>& assignments, const char* key) {
    const KotlinToken* token = entry(assignments, key);
    return token != nullptr && token->kind == KotlinTokenKind::stringLiteral ? token : nullptr;
}

std::optional<std::int64_t> versionCode(const std::map<std::string, const KotlinToken*>& outer) {
    const KotlinToken* token = entry(outer, "versionCode");
    // An absent versionCode is allowed; a present one must be a number token made only of the
    // digits 0 to 9.
    if (token == nullptr) return std::nullopt;
    const std::string& text = token->text;
    if (token->kind != KotlinTokenKind::number || text.empty()) throw KeiyoushiBuildManifestError::invalidVersionCode();
    for (char c : text) {
        if (c < '0' || c > '9') throw KeiyoushiBuildManifestError::invalidVersionCode();
    }
    std::int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars fails on values beyond int64, e.g. twenty nines, and that also throws.
    if (error != std::errc() || end != text.data() + text.size()) throw KeiyoushiBuildManifestError::invalidVersionCode();
    return value;
}

}  // namespace

std::vector<std::span<const KotlinToken>> KeiyoushiBuildManifestParser::findNamedBlocks(std::string_view name,
                                                                                       Tokens tokens) {
    std::vector<Tokens> blocks;
    std::ptrdiff_t depth = 0;
    std::size_t i = 0;
    while (i < tokens.size()) {
        const auto& text = tokens[i].text;
        // A name counts only at depth zero of the given tokens and only when a { follows it across
        // newlines. The block is returned without its braces and skipped whole, so a same-named
        // block nested inside it is not found.
        if (depth == 0 && text == name && i + 1 < tokens.size()) {
            std::size_t opening = skipNewlines(tokens, i + 1);
            if (opening < tokens.size() && tokens[opening].text == "{") {
                if (auto closing = matchingBrace(tokens, opening)) {
                    blocks.push_back(tokens.subspan(opening + 1, *closing - opening - 1));
                    i = *closing + 1;
                    continue;
                }
            }
        }
        // A name whose brace never closes falls through to here, and its { raises depth, which
        // hides every later match; a stray } drives depth negative with the same effect.
        if (text == "{") {
            ++depth;
        } else if (text == "}") {
            --depth;
        }
        ++i;
    }
    return blocks;
}

std::map<std::string, const KotlinToken*> KeiyoushiBuildManifestParser::readAssignments(Tokens tokens) {
    std::map<std::string, const KotlinToken*> assignments;
    std::ptrdiff_t depth = 0;
    std::size_t i = 0;
    while (i < tokens.size()) {
        const auto& token = tokens[i];
        const auto& text = token.text;
        // All three bracket kinds count, so names inside calls, lists or nested blocks are not
        // taken as assignments.
        if (text == "{" || text == "(" || text == "[") {
            ++depth;
        } else if (text == "}" || text == ")" || text == "]") {
            --depth;
        } else if (depth == 0 && token.kind == KotlinTokenKind::identifier && i + 1 < tokens.size()) {
            std::size_t equals = skipNewlines(tokens, i + 1);
            if (equals < tokens.size() && tokens[equals].text == "=" && equals + 1 < tokens.size()) {
                std::size_t value = skipNewlines(tokens, equals + 1);
                if (value < tokens.size() && (tokens[value].kind == KotlinTokenKind::stringLiteral ||
                                              tokens[value].kind == KotlinTokenKind::number)) {
                    // A later assignment to the same name replaces an earlier one; scanning
                    // resumes at the value token, which is never a bracket.
                    assignments[text] = &tokens[value];
                    i = value;
                    continue;
                }
            }
        }
        ++i;
    }
    return assignments;
}

KeiyoushiSourceMetadata KeiyoushiBuildManifestParser::parse(const MihonSourceInput& input) const {
    const auto tokens =
        KotlinLexer::tokenize(input.contents, KotlinLexer::standardMaximumBytes, KotlinLexer::standardMaximumTokens);

    // Only the first keiyoushi block is read; any later ones are ignored.
    auto keiyoushiBlocks = findNamedBlocks("keiyoushi", tokens);
    if (keiyoushiBlocks.empty()) throw KeiyoushiBuildManifestError::missingKeiyoushiBlock();
    Tokens keiyoushi = keiyoushiBlocks.front();
    const auto outer = readAssignments(keiyoushi);

    auto sourceBlocks = findNamedBlocks("source", keiyoushi);
    if (sourceBlocks.size() > 1) throw KeiyoushiBuildManifestError::multipleSourceBlocks();
    // A missing source block is reported as a missing source literal.
    if (sourceBlocks.empty()) throw KeiyoushiBuildManifestError::missingLiteral("source");
    Tokens source = sourceBlocks.front();
    const auto inner = readAssignments(source);

    const KotlinToken* name = stringEntry(inner, "name");
    // name may sit in either block, with the source block tried first; lang must be in the source
    // block.
    if (name == nullptr) name = stringEntry(outer, "name");
    if (name == nullptr) throw KeiyoushiBuildManifestError::missingLiteral("name");

    const KotlinToken* language = stringEntry(inner, "lang");
    if (language == nullptr) throw KeiyoushiBuildManifestError::missingLiteral("lang");

    std::optional<std::string> baseURLText;
    // A baseUrl literal in the source block wins over a baseUrl { custom(...) } block.
    if (const KotlinToken* literal = stringEntry(inner, "baseUrl")) {
        baseURLText = literal->text;
    } else {
        baseURLText = customBaseURL(source);
    }
    if (!baseURLText) throw KeiyoushiBuildManifestError::invalidBaseURL();
    // The URL type keeps the text it accepted, so a literal survives parsing exactly
    // when it is a URI reference as written.
    auto baseURL = URL::parse(*baseURLText);
    if (!baseURL || baseURL->text() != *baseURLText) throw KeiyoushiBuildManifestError::invalidBaseURL();

    auto version = versionCode(outer);
    // contentWarning is searched across the whole keiyoushi block, including the source block
    // inside it.
    return KeiyoushiSourceMetadata{name->text, language->text, std::move(*baseURL), contentWarning(keiyoushi), version};
}

}  // namespace karvel
