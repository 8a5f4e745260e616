#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mihon-migration/KeiyoushiBuildManifestError.h"
#include "mihon-migration/KeiyoushiSourceMetadata.h"
#include "mihon-migration/KotlinToken.h"
#include "mihon-migration/MihonSourceInput.h"

namespace karvel {

/// Reads the `keiyoushi { ... source { ... } }` block of a `build.gradle.kts`
/// from its tokens, without evaluating the script.
struct KeiyoushiBuildManifestParser {
    /// Throws `KotlinLexerError` or `KeiyoushiBuildManifestError`; `input.path` is unused.
    KeiyoushiSourceMetadata parse(const MihonSourceInput& input) const;

    /// The contents of every `name { ... }` block at brace depth 0 of `tokens`, in order.
    static std::vector<std::span<const KotlinToken>> findNamedBlocks(std::string_view name,
                                                                     std::span<const KotlinToken> tokens);
    /// The value token (a string literal or number) of every depth-0 `key = value`,
    /// by key; a later assignment replaces an earlier one.
    static std::map<std::string, const KotlinToken*> readAssignments(std::span<const KotlinToken> tokens);
};

}  // namespace karvel
