#pragma once

#include <span>
#include <vector>

#include "mihon-migration/KotlinToken.h"
#include "mihon-migration/MihonConversionDraft.h"
#include "mihon-migration/MihonConversionError.h"
#include "mihon-migration/MihonSourceAnalysis.h"
#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// Turns a simple Mihon ParsedHttpSource (literal GET URLs, literal CSS selectors)
/// into a first declarative definition. It reads tokens with fixed patterns and
/// interprets no Kotlin; anything outside them fails with a message naming the
/// function and the reason.
class MihonParsedHTTPSourceConverter {
public:
    /// Throws `MihonConversionError`, or passes on the analyzer's, the lexer's and
    /// the definition validator's errors unchanged.
    MihonConversionDraft convert(const std::vector<MihonSourceInput>& inputs) const;

    /// The same conversion from an analysis already made of the inputs and the
    /// token stream that analysis read (`MihonSourceAnalyzer::analyze(inputs, stream)`):
    /// the corpus survey converts without lexing every file a second time.
    MihonConversionDraft convert(const MihonSourceAnalysis& analysis, std::span<const KotlinToken> tokens) const;
};

}  // namespace karvel
