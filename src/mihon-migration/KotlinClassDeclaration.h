#pragma once

#include <span>
#include <string>
#include <vector>

#include "mihon-migration/KotlinToken.h"

namespace karvel {

/// A top-level class header found in a token list, with its body.
struct KotlinClassDeclaration {
    std::string name;
    /// Identifier texts after the header's first colon, unique, in NFC code point order.
    std::vector<std::string> supertypes;
    /// Tokens strictly between the class's braces; empty without a body. A view into
    /// the token list the declaration was read from, which must outlive it.
    std::span<const KotlinToken> body;
};

}  // namespace karvel
