// The element names the tree builder's rules tell apart, each with the kind of
// rule it follows and whether the builder counts it as "special" (the elements
// that bound scopes and stop misnested end tags). Names not listed here are
// ordinary elements.

#include "html/HTMLTreeModel.h"

namespace karvel::nesting {

// Each entry's position in this array is the element's id. knownIds() maps names to these
// positions, and the scanner copies kind and special into per-id vectors in the same order.
// Inserting a name therefore shifts the id of every name after it. Names that share a rule still
// differ in special: "image" is voidReconstruct and not special, while "img" is voidReconstruct
// and special.
const KnownName knownNames[] = {
    {"a", Kind::anchor, false},
    {"address", Kind::block, true},
    {"applet", Kind::appletLike, true},
    {"area", Kind::voidReconstruct, true},
    {"article", Kind::block, true},
    {"aside", Kind::block, true},
    {"b", Kind::formatting, false},
    {"base", Kind::voidPlain, true},
    {"basefont", Kind::voidPlain, true},
    {"bgsound", Kind::voidPlain, true},
    {"big", Kind::formatting, false},
    {"blockquote", Kind::block, true},
    {"body", Kind::body, true},
    {"br", Kind::br, true},
    {"button", Kind::button, true},
    {"caption", Kind::caption, true},
    {"center", Kind::block, true},
    {"code", Kind::formatting, false},
    {"col", Kind::col, true},
    {"colgroup", Kind::colgroup, true},
    {"dd", Kind::definition, true},
    {"details", Kind::block, true},
    {"dir", Kind::block, true},
    {"div", Kind::block, true},
    {"dl", Kind::block, true},
    {"dt", Kind::definition, true},
    {"em", Kind::formatting, false},
    {"embed", Kind::voidReconstruct, true},
    {"fieldset", Kind::block, true},
    {"figcaption", Kind::block, true},
    {"figure", Kind::block, true},
    {"font", Kind::formatting, false},
    {"footer", Kind::block, true},
    {"form", Kind::form, true},
    {"frame", Kind::frame, true},
    {"frameset", Kind::frameset, true},
    {"h1", Kind::heading, true},
    {"h2", Kind::heading, true},
    {"h3", Kind::heading, true},
    {"h4", Kind::heading, true},
    {"h5", Kind::heading, true},
    {"h6", Kind::heading, true},
    {"head", Kind::head, true},
    {"header", Kind::block, true},
    {"hgroup", Kind::block, true},
    {"hr", Kind::hr, true},
    {"html", Kind::html, true},
    {"i", Kind::formatting, false},
    {"iframe", Kind::iframe, true},
    {"image", Kind::voidReconstruct, false},
    {"img", Kind::voidReconstruct, true},
    {"input", Kind::input, true},
    {"isindex", Kind::isindex, true},
    {"keygen", Kind::keygen, false},
    {"li", Kind::listItem, true},
    {"link", Kind::voidPlain, true},
    {"listing", Kind::preformatted, true},
    {"main", Kind::block, false},  // not special to this parser
    {"marquee", Kind::appletLike, true},
    {"math", Kind::math, false},
    {"menu", Kind::block, true},
    {"menuitem", Kind::voidPlain, true},
    {"meta", Kind::voidPlain, true},
    {"nav", Kind::block, true},
    {"nobr", Kind::nobr, false},
    {"noembed", Kind::noembed, true},
    {"noframes", Kind::headRawText, true},
    {"noscript", Kind::other, true},
    {"object", Kind::appletLike, true},
    {"ol", Kind::block, true},
    {"optgroup", Kind::optgroup, false},
    {"option", Kind::option, false},
    {"p", Kind::paragraph, true},
    {"param", Kind::voidPlain, true},
    {"plaintext", Kind::plaintext, true},
    {"pre", Kind::preformatted, true},
    {"rb", Kind::rubyBase, false},
    {"rp", Kind::rubyText, false},
    {"rt", Kind::rubyText, false},
    {"rtc", Kind::rubyBase, false},
    {"ruby", Kind::other, false},
    {"s", Kind::formatting, false},
    {"script", Kind::headRawText, true},
    {"section", Kind::block, true},
    {"select", Kind::select, true},
    {"small", Kind::formatting, false},
    {"source", Kind::voidPlain, true},
    {"strike", Kind::formatting, false},
    {"strong", Kind::formatting, false},
    {"style", Kind::headRawText, true},
    {"summary", Kind::block, true},
    {"svg", Kind::svg, false},
    {"table", Kind::table, true},
    {"tbody", Kind::tableSection, true},
    {"td", Kind::tableCell, true},
    {"template", Kind::templateTag, true},
    {"textarea", Kind::textarea, true},
    {"tfoot", Kind::tableSection, true},
    {"th", Kind::tableCell, true},
    {"thead", Kind::tableSection, true},
    {"title", Kind::headRawText, true},
    {"tr", Kind::tableRow, true},
    {"track", Kind::voidPlain, true},
    {"tt", Kind::formatting, false},
    {"u", Kind::formatting, false},
    {"ul", Kind::block, true},
    {"wbr", Kind::voidReconstruct, true},
    {"xmp", Kind::xmp, true},
};
// Derived from the array size, so it follows any edit to the table. The scanner hands out ids to
// unlisted names from this count upward.
const std::uint32_t knownCount = sizeof(knownNames) / sizeof(knownNames[0]);

// Maps each name to its index in knownNames. A function-local static builds the map once, on first
// call, with thread-safe initialization. Its keys come from the table's string literals, which
// live for the whole program.
const NameMap& knownIds() {
    static const NameMap map = [] {
        NameMap m;
        // emplace keeps the first index if a name were repeated. Each name appears once in the
        // table.
        for (std::uint32_t i = 0; i < knownCount; ++i) m.emplace(knownNames[i].name, i);
        return m;
    }();
    return map;
}

// Gives a listed name's index through the same map. The found entry is used as it is, so only
// names present in knownNames belong here.
std::uint32_t known(std::string_view name) { return knownIds().find(name)->second; }

}  // namespace karvel::nesting
