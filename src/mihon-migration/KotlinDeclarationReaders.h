#pragma once

#include <set>
#include <span>
#include <string>
#include <vector>

#include "mihon-migration/KotlinClassDeclaration.h"
#include "mihon-migration/KotlinToken.h"

namespace karvel {

/// One declaration per top-level `class` header, in source order; the reading
/// skips over each body, so nested classes are not reported. An unmatched body
/// brace or an unfinished header ends the reading.
std::vector<KotlinClassDeclaration> readClassDeclarations(std::span<const KotlinToken> tokens);

/// Names of the members of a class body declared with `override` (functions and
/// properties on the same line as the modifier).
std::set<std::string> collectOverrideNames(std::span<const KotlinToken> tokens);

}  // namespace karvel
