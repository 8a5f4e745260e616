#pragma once

#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "mihon-migration/KotlinToken.h"

namespace karvel {

/// Judges how far one Mihon extension can move to a declarative definition.
class MihonSourceAnalyzer {
public:
    /// A `class` or `object` found by the analyzer's reader, nested ones included.
    struct ClassDeclaration {
        /// The first identifier after the keyword.
        std::string name;
        /// Supertype identifiers, unique, in NFC code point order.
        std::vector<std::string> supertypes;
        /// Tokens strictly between the braces; empty when none. A view into the token
        /// list the declaration was read from, which must outlive it.
        std::span<const KotlinToken> body;
    };

    /// Every `class` and `object` keyword's declaration, in keyword order.
    static std::vector<ClassDeclaration> readSourceClassDeclarations(std::span<const KotlinToken> tokens);
    /// The first identifier after each `fun` (past a type parameter list).
    static std::set<std::string> collectFunctionNames(std::span<const KotlinToken> tokens);
    /// The string literal assigned on the same line to `baseUrl`, `baseURL`, `lang`
    /// and `name` properties; a later assignment replaces an earlier one.
    static std::map<std::string, std::string> readLiteralProperties(std::span<const KotlinToken> tokens);
};

}  // namespace karvel
