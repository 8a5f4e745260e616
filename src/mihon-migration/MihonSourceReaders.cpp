// The analyzer's own token readers.
#include <algorithm>
#include <cstddef>

#include "mihon-migration/MihonSourceAnalyzer.h"
#include "mihon-migration/TextOrdering.h"
#include "mihon-migration/TokenMatching.h"

namespace karvel {

namespace {

// A declared name must be among the 8 tokens after class, object or fun (for fun, counted after a
// type-parameter list); otherwise nothing is recorded for that keyword.
constexpr std::size_t nameWindow = 8;
// The search for the body's opening brace covers at most 300 tokens after the name; a class whose
// brace lies further is recorded without supertypes or body.
constexpr std::size_t headerWindow = 300;
constexpr std::size_t propertyNameWindow = 4;
// Counted from the name token itself, so the value is looked for in the 31 tokens after the name.
constexpr std::size_t propertyValueWindow = 32;

// Index of the first identifier in [from, min(size, limit)), or noMatch; a start at or past the
// end gives noMatch.
std::size_t firstIdentifier(std::span<const KotlinToken> tokens, std::size_t from, std::size_t limit) {
    const std::size_t end = std::min(tokens.size(), limit);
    for (std::size_t i = from; i < end; ++i) {
        if (tokens[i].kind == KotlinTokenKind::identifier) return i;
    }
    return mihon::noMatch;
}

}  // namespace

std::vector<MihonSourceAnalyzer::ClassDeclaration> MihonSourceAnalyzer::readSourceClassDeclarations(
    std::span<const KotlinToken> tokens) {
    std::vector<ClassDeclaration> declarations;
    const std::size_t count = tokens.size();
    // Bodies are views and brace matches are found once, so nested or unclosed
    // classes (or "class" literals) never make the reading quadratic.
    std::vector<std::size_t> braceMatches;
    // One slot per class or object token, the most declarations the loop below can push.
    declarations.reserve(static_cast<std::size_t>(std::count_if(tokens.begin(), tokens.end(), [](const KotlinToken& token) {
        return token.text == "class" || token.text == "object";
    })));

    for (std::size_t k = 0; k < count; ++k) {
        if (tokens[k].text != "class" && tokens[k].text != "object") continue;
        const std::size_t nameIndex = firstIdentifier(tokens, k + 1, k + 1 + nameWindow);
        if (nameIndex == mihon::noMatch) continue;

        ClassDeclaration declaration;
        declaration.name = tokens[nameIndex].text;

        // Parentheses and angle brackets are counted so that a ':' or '{' inside constructor
        // parameters or type arguments is ignored; a closer never takes a count below zero.
        std::size_t parentheses = 0;
        std::size_t angles = 0;
        std::size_t colon = mihon::noMatch;
        std::size_t opening = mihon::noMatch;
        const std::size_t scanEnd = std::min(count, nameIndex + 1 + headerWindow);
        for (std::size_t j = nameIndex + 1; j < scanEnd; ++j) {
            const auto& token = tokens[j];
            const std::string& text = token.text;
            if (text == "(") {
                ++parentheses;
            } else if (text == ")") {
                if (parentheses > 0) --parentheses;
            } else if (text == "<") {
                ++angles;
            } else if (text == ">") {
                if (angles > 0) --angles;
            } else if (parentheses == 0 && angles == 0) {
                if (text == ":") {
                    // Only the first top-level colon starts the supertype list; in `class A(x:
                    // Int) : B()` the colon inside the parentheses is skipped.
                    if (colon == mihon::noMatch) colon = j;
                } else if (token.kind == KotlinTokenKind::symbol && text == "{") {
                    opening = j;
                    break;
                }
            }
        }
        // A header with no top-level '{' in the window still yields a declaration, carrying just
        // its name.
        if (opening == mihon::noMatch) {
            declarations.push_back(std::move(declaration));
            continue;
        }

        // Identifiers at depth 0 between the colon and the brace become supertypes, with
        // constructor and type arguments skipped; e.g. `: Base<T>(x), Iface` gives Base and Iface,
        // and `by` and `where` are left out.
        if (colon != mihon::noMatch && colon + 1 < opening) {
            std::size_t depth = 0;
            for (std::size_t j = colon + 1; j < opening; ++j) {
                const auto& token = tokens[j];
                if (token.text == "(" || token.text == "<") {
                    ++depth;
                } else if (token.text == ")" || token.text == ">") {
                    if (depth > 0) --depth;
                } else if (depth == 0 && token.kind == KotlinTokenKind::identifier && token.text != "by" &&
                           token.text != "where") {
                    declaration.supertypes.push_back(token.text);
                }
            }
            mihon::sortUniqueCanonical(declaration.supertypes);
        }

        // Brace matches are computed on first need and reused for every later declaration; the
        // vector is indexed by token position, so braceMatches[opening] is the matching '}' or
        // noMatch.
        if (braceMatches.empty()) braceMatches = mihon::matchPairs(tokens, "{", "}", true);
        const std::size_t closing = braceMatches[opening];
        // The body excludes both braces: opening 10 and closing 15 give tokens 11 through 14. An
        // unclosed brace leaves body as it was default-built.
        if (closing != mihon::noMatch) declaration.body = tokens.subspan(opening + 1, closing - opening - 1);
        declarations.push_back(std::move(declaration));
    }
    return declarations;
}

// Every `fun` token contributes the first identifier after it, skipping a leading type-parameter
// list; names are stored as canonical keys so NFC-equivalent spellings merge into one entry.
std::set<std::string> MihonSourceAnalyzer::collectFunctionNames(std::span<const KotlinToken> tokens) {
    std::set<std::string> names;
    const std::size_t count = tokens.size();
    // Matches of "<" found once: an unclosed "fun <" would otherwise rescan to the end.
    std::vector<std::size_t> angleMatches;

    for (std::size_t i = 0; i < count; ++i) {
        if (tokens[i].text != "fun") continue;
        std::size_t start = i + 1;
        if (start < count && tokens[start].text == "<") {
            if (angleMatches.empty()) angleMatches = mihon::matchPairs(tokens, "<", ">", false);
            const std::size_t closing = angleMatches[start];
            // An unmatched '<' moves start to count, so firstIdentifier finds nothing and that
            // function adds no name.
            start = closing == mihon::noMatch ? count : closing + 1;
        }
        const std::size_t name = firstIdentifier(tokens, start, start + nameWindow);
        if (name != mihon::noMatch) names.insert(mihon::canonicalKey(tokens[name].text));
    }
    return names;
}

// Only the properties baseUrl, baseURL, lang and name are kept, with the string token that follows
// '=' on the same line; a later declaration of the same name overwrites an earlier one in the map.
std::map<std::string, std::string> MihonSourceAnalyzer::readLiteralProperties(std::span<const KotlinToken> tokens) {
    std::map<std::string, std::string> properties;
    const std::size_t count = tokens.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tokens[i].text != "val" && tokens[i].text != "var") continue;
        const std::size_t nameIndex = firstIdentifier(tokens, i + 1, i + 1 + propertyNameWindow);
        if (nameIndex == mihon::noMatch) continue;
        const std::string& name = tokens[nameIndex].text;
        if (name != "baseUrl" && name != "baseURL" && name != "lang" && name != "name") continue;

        const std::size_t end = std::min(count, nameIndex + propertyValueWindow);
        bool assigned = false;
        for (std::size_t j = nameIndex + 1; j < end; ++j) {
            const auto& token = tokens[j];
            // A newline ends the search, so the value has to appear on the declaration's own line
            // and inside the window.
            if (token.kind == KotlinTokenKind::newline) break;
            if (!assigned) {
                if (token.text == "=") assigned = true;
                continue;
            }
            // Takes the first string-valued token after '='; tokens between '=' and it are passed
            // over.
            if (token.hasStringValue()) {
                properties[name] = token.text;
                break;
            }
        }
    }
    return properties;
}

}  // namespace karvel
