#pragma once

#include <cstddef>
#include <string_view>

namespace karvel {

/// How deeply the elements of an HTML body would nest, estimated in one linear pass
/// without building a tree. Gumbo's tree construction slows down quadratically with
/// nesting depth, so bodies that would nest too deeply are refused before it runs.
///
/// Counted: start tags of elements that stay open until their end tag. Not counted:
/// void and self-closed foreign elements, the contents of script, style, textarea,
/// title and the other raw-text elements, comments, and elements whose end tag is
/// optional (p, li, td, tr, option, ...). An end tag closes the innermost open
/// element of its name and everything opened inside it; an end tag with no open
/// element of its name changes nothing, as it does for the parser.
///
/// Returns the deepest nesting seen, stopping early once it exceeds `stopAbove`.
std::size_t estimateHTMLNesting(std::string_view html, std::size_t stopAbove);

/// What the pre-scan finds: the nesting above, and the most attributes on one tag
/// (gumbo's work per tag grows with the square of its attribute count).
struct HTMLShape {
    std::size_t deepestNesting = 0;
    std::size_t mostAttributes = 0;
};
/// One pass for both; stops early once either exceeds its maximum.
HTMLShape scanHTMLShape(std::string_view html, std::size_t maximumNesting, std::size_t maximumAttributes);

}  // namespace karvel
