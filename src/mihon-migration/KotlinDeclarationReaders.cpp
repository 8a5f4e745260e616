/*
 * Reads class headers and overridden member names from a flat Kotlin token list by matching token
 * text, without parsing. `readClassDeclarations` walks the tokens once. It reads each header up to
 * its body brace or the line break that ends it, collects the identifiers after the colon, and
 * jumps past the body using a brace-pair table that is built once. `collectOverrideNames` looks at
 * a bounded window after each `override` for the member keyword and the name that follows it.
 */
#include "mihon-migration/KotlinDeclarationReaders.h"

#include <algorithm>
#include <cstddef>

#include "mihon-migration/TextOrdering.h"
#include "mihon-migration/TokenMatching.h"

namespace karvel {

namespace {

// Kind is checked as well as text, because a string literal whose value is "{" has the same text
// as the brace symbol.
bool isSymbol(const KotlinToken& token, std::string_view text) {
    return token.kind == KotlinTokenKind::symbol && token.text == text;
}

}  // namespace

std::vector<KotlinClassDeclaration> readClassDeclarations(std::span<const KotlinToken> tokens) {
    std::vector<KotlinClassDeclaration> declarations;
    const std::size_t count = tokens.size();
    if (count == 0) return declarations;
    // Pairing every brace costs a pass over the whole list, so it is done at most once, and only
    // when some class has a body. The table maps each opening brace's index to its closing brace's
    // index.
    std::vector<std::size_t> braceMatches;  // computed on the first body

    for (std::size_t cursor = 0; cursor < count; ++cursor) {
        if (tokens[cursor].text != "class") continue;
        // Fewer than two tokens after "class" cannot hold a name and a header end. For example,
        // "class Foo" at the very end leaves one token, so reading stops there.
        if (count - cursor - 1 < 2) return declarations;
        const std::size_t nameIndex = cursor + 1;
        // A reference such as `String::class.java` puts "." after "class", so it is passed over.
        if (tokens[nameIndex].kind != KotlinTokenKind::identifier) continue;

        // Header: up to a depth-0 opening brace, or a depth-0 line break that does not
        // follow a ":" or "," (a supertype list broken over lines goes on).
        std::ptrdiff_t depth = 0;
        std::size_t headerEnd = mihon::noMatch;
        std::size_t opening = mihon::noMatch;
        std::size_t lastNonNewline = mihon::noMatch;
        // Only parentheses and brackets raise the depth. In `class A(val x: Int = run { 1 })` the
        // inner "{" is at depth 1, so it does not end the header.
        for (std::size_t j = nameIndex + 1; j < count; ++j) {
            const auto& token = tokens[j];
            if (token.kind == KotlinTokenKind::symbol) {
                if (token.text == "(" || token.text == "[") {
                    ++depth;
                } else if (token.text == ")" || token.text == "]") {
                    --depth;
                } else if (depth == 0 && token.text == "{") {
                    headerEnd = j;
                    opening = j;
                    break;
                }
            } else if (token.kind == KotlinTokenKind::newline && depth == 0) {
                // In "class A :\n Base {" the line break follows ":", so the header continues to
                // the "{".
                bool continues = lastNonNewline != mihon::noMatch &&
                                 (tokens[lastNonNewline].text == ":" || tokens[lastNonNewline].text == ",");
                if (!continues) {
                    headerEnd = j;
                    std::size_t next = j + 1;
                    while (next < count && tokens[next].kind == KotlinTokenKind::newline) ++next;
                    // Only line breaks may separate the header from a body brace on a later line;
                    // any other token means the class has no body.
                    if (next < count && isSymbol(tokens[next], "{")) opening = next;
                    break;
                }
            }
            if (token.kind != KotlinTokenKind::newline) lastNonNewline = j;
        }
        // With no depth-0 brace or ending line break before the tokens run out, the header is
        // unfinished, and reading stops.
        if (headerEnd == mihon::noMatch) return declarations;

        KotlinClassDeclaration declaration;
        declaration.name = tokens[nameIndex].text;
        std::size_t colon = nameIndex + 1;
        while (colon < headerEnd && !isSymbol(tokens[colon], ":")) ++colon;
        for (std::size_t j = colon + 1; j < headerEnd; ++j) {
            // Every identifier after the colon counts, including those inside call arguments. For
            // example, ": Base(name), Other" yields Base, name and Other.
            if (tokens[j].kind == KotlinTokenKind::identifier) declaration.supertypes.push_back(tokens[j].text);
        }
        mihon::sortUniqueCanonical(declaration.supertypes);

        if (opening == mihon::noMatch) {
            declarations.push_back(std::move(declaration));
            // The loop's increment resumes scanning just past the line break that ended the
            // header.
            cursor = headerEnd;
            continue;
        }
        if (braceMatches.empty()) braceMatches = mihon::matchPairs(tokens, "{", "}", true);
        std::size_t closing = braceMatches[opening];
        if (closing == mihon::noMatch) return declarations;
        // Both braces are excluded, so "{}" gives an empty body (closing - opening - 1 = 0).
        declaration.body = tokens.subspan(opening + 1, closing - opening - 1);
        declarations.push_back(std::move(declaration));
        // Jumping to the closing brace skips the whole body, which is why nested classes are not
        // reported.
        cursor = closing;
    }
    return declarations;
}

std::set<std::string> collectOverrideNames(std::span<const KotlinToken> tokens) {
    std::set<std::string> names;
    const std::size_t count = tokens.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (tokens[i].text != "override") continue;
        // At most 15 tokens after `override` are examined, which allows for modifiers such as
        // `suspend` before the keyword.
        const std::size_t windowEnd = std::min(count, i + 16);
        std::size_t keyword = i + 1;
        while (keyword < windowEnd) {
            const auto& token = tokens[keyword];
            if (token.kind == KotlinTokenKind::newline || token.text == "fun" || token.text == "val" ||
                token.text == "var") {
                break;
            }
            ++keyword;
        }
        // If the window ends or a line break comes before `fun`, `val` or `var`, this `override`
        // is skipped.
        if (keyword >= windowEnd || tokens[keyword].kind == KotlinTokenKind::newline) continue;

        if (tokens[keyword].text == "fun") {
            // The name is the last identifier before the parameter list, so a receiver
            // type or a type parameter list before it is passed over.
            std::size_t stop = keyword + 1;
            while (stop < windowEnd && tokens[stop].kind != KotlinTokenKind::newline &&
                   !isSymbol(tokens[stop], "(")) {
                ++stop;
            }
            // The scan walks back from "(", or from the line break or window end. For `fun <T>
            // List<T>.size(` the last identifier before "(" is `size`; if no identifier is found,
            // nothing is recorded.
            for (std::size_t j = stop; j > keyword + 1; --j) {
                if (tokens[j - 1].kind == KotlinTokenKind::identifier) {
                    names.insert(mihon::canonicalKey(tokens[j - 1].text));
                    break;
                }
            }
        } else {
            // For `val` or `var` the name must be the very next token: `override val x` records x.
            std::size_t next = keyword + 1;
            if (next < windowEnd && tokens[next].kind == KotlinTokenKind::identifier) {
                names.insert(mihon::canonicalKey(tokens[next].text));
            }
        }
    }
    return names;
}

}  // namespace karvel
