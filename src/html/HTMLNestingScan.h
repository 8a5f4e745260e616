#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace karvel {

/// How deeply the elements of an HTML body would nest, found in one linear pass
/// without building a tree. Gumbo's tree construction slows down quadratically with
/// nesting depth, so bodies that would nest too deeply are refused before it runs.
///
/// The pass follows the tree builder's stack of open elements: end tags, the
/// elements that close others implicitly (p, li, dd, dt, option, table rows and
/// cells, select), scopes and the elements that bound them, foreign content, raw
/// text, and formatting elements the builder re-opens. Misnesting can keep
/// elements open that a naive count of start and end tags would close (an end tag
/// is ignored when a block stands in its way, and formatting elements are closed
/// around blocks rather than with them); where the builder's choice cannot be
/// told without the tree, the pass assumes the deeper outcome. Dense tag soup can
/// still leave the count a level or two short, but repeating markup does not let
/// the real nesting run ahead of it; markup the pass cannot follow at all (foreign
/// elements named like table parts deciding the parser's mode) counts as too deep.
///
/// Not counted: html, head and body, void and self-closed foreign elements, and
/// the contents of script, style, textarea, title and the other raw-text elements.
///
/// Returns the deepest nesting seen, stopping early once it exceeds `stopAbove`.
std::size_t estimateHTMLNesting(std::string_view html, std::size_t stopAbove);

/// What the pre-scan finds: the nesting above, the most attributes on one tag
/// (gumbo's work per tag grows with the square of its attribute count), and how
/// many elements the builder would create, re-opened formatting elements included.
struct HTMLShape {
    std::size_t deepestNesting = 0;
    std::size_t mostAttributes = 0;
    std::size_t elements = 0;
};
/// One pass for all three; stops early once any exceeds its maximum. A body
/// fragment is parsed in the context of <body>.
HTMLShape scanHTMLShape(std::string_view html, std::size_t maximumNesting, std::size_t maximumAttributes,
                        bool bodyFragment = false, std::size_t maximumElements = SIZE_MAX);

}  // namespace karvel
