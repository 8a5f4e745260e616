// The tree builder's rules for foreign content (SVG and MathML): the HTML tags
// that break out of it, foreign elements that nest by name, and end tags matched
// against the open foreign elements.

#include "html/HTMLOpenElements.h"

namespace karvel::nesting {

bool TreeModel::breaksOut(const StartTag& tag) {
    static const char* const names[] = {"b",  "big",     "blockquote", "body", "br",     "center", "code",
                                        "dd", "div",     "dl",         "dt",   "em",     "embed",  "h1",
                                        "h2", "h3",      "h4",         "h5",   "h6",     "head",   "hr",
                                        "i",  "img",     "li",         "listing", "menu", "meta",  "nobr",
                                        "ol", "p",       "pre",        "ruby", "s",      "small",  "span",
                                        "strong", "strike", "sub",     "sup",  "table",  "tt",     "u",
                                        "ul", "var"};
    if (tag.name == "font") return tag.fontBreaksOut;
    for (const char* n : names)
        if (tag.name == n) return true;
    return false;
}

Effect TreeModel::foreignStart(const StartTag& tag) {
    if (!fragment_ && breaksOut(tag)) {
        while (!stack_.empty()) {
            const Entry& e = stack_.back();
            if (!(e.flags & fForeign) || (e.flags & (fIntegration | fMathText))) break;
            popTop();
        }
        effect_ = Effect::normal;
        for (;;)
            if (startInMode(tag) == Step::done) return effect_;
    }
    if (!tag.selfClosing) {
        bool svg = stack_.back().flags & fSVG;
        push(tag.foreignId, 0, true, svg, tag.name, tag.htmlEncoding);
    }
    return Effect::normal;
}

// True when the end tag was taken by foreign content.
bool TreeModel::foreignEnd(std::uint32_t id) {
    std::uint32_t q = id < lastForeign_.size() ? lastForeign_[id] : none;
    auto& html = groups_[gHTML];
    while (!html.empty() && (stack_[html.back()].flags & fDead)) html.pop_back();
    std::uint32_t h = last(gHTML);
    if (q != none && (h == none || q > h)) {
        if (isUncertain(q)) {
            makeUncertain(h == none ? 0 : h + 1);
            return true;
        }
        popThrough(q);
        return true;
    }
    return false;
}

}  // namespace karvel::nesting
