#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "mihon-migration/KotlinToken.h"
#include "mihon-migration/MihonMigrationBatchReport.h"
#include "mihon-migration/MihonSourceAnalysis.h"
#include "mihon-migration/MihonSourceAnalyzerError.h"
#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// Judges how far one Mihon extension can move to a declarative definition,
/// from its Kotlin texts alone: nothing is executed or fetched.
class MihonSourceAnalyzer {
public:
    static constexpr std::int64_t maximumInputs = 128;
    static constexpr std::int64_t maximumAggregateBytes = 16'777'216;

    /// One extension's source files, in any order. Throws `MihonSourceAnalyzerError`
    /// before reading anything, or the first file's `KotlinLexerError`.
    MihonSourceAnalysis analyze(const std::vector<MihonSourceInput>& inputs) const;
    /// The same, handing back the joined token stream it read (each input lexed in
    /// order with the standard limits), so a caller that goes on to convert the
    /// source need not lex the files again.
    MihonSourceAnalysis analyze(const std::vector<MihonSourceInput>& inputs, std::vector<KotlinToken>& stream) const;
    /// Each group analysed in order; the first error ends the batch.
    MihonMigrationBatchReport analyzeBatch(const std::vector<std::vector<MihonSourceInput>>& groups) const;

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
