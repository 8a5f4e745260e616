// The builder's stack of open elements, its rarer steps: which scope groups an
// element belongs to, taking an element out of the middle of the stack (the
// builder does so for a misnested formatting element or form), and marking what
// the model cannot follow exactly as uncertain.

#include "html/HTMLOpenElements.h"

namespace karvel::nesting {

// Everything from `from` up to the top that is not special becomes uncertain.
void TreeModel::makeUncertain(std::uint32_t from) {
    auto end = static_cast<std::uint32_t>(stack_.size());
    if (from >= end) return;
    // Whether the parser still reads foreign content here would be uncertain too,
    // and that decides how everything after is read.
    const Entry& top = stack_.back();
    if ((top.flags & fForeign) && !(top.groups & (1u << gSpecial))) lose();
    while (!uncertain_.empty() && uncertain_.back().first >= from) uncertain_.pop_back();
    if (!uncertain_.empty() && uncertain_.back().second >= from) {
        uncertain_.back().second = end;
    } else {
        uncertain_.push_back({from, end});
    }
}

std::uint32_t TreeModel::groupsFor(std::uint32_t id, bool foreign, bool svg, std::string_view name) const {
    std::uint32_t g = 0;
    auto set = [&g](Group x) { g |= 1u << x; };
    if (foreign) {
        bool specialForeign =
            svg ? (name == "foreignobject" || name == "desc" || name == "title")
                : (name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext" ||
                   name == "annotation-xml");
        if (specialForeign) {
            set(gSpecial);
            set(gScope);
            set(gButtonScope);
            set(gListScope);
            set(gSpecialNotADP);
        }
        // The parser picks its insertion mode by tag name alone, foreign or not.
        static const char* const modeNames[] = {"select", "td",      "th",   "tr",   "tbody",
                                                "thead",  "tfoot",   "caption", "colgroup", "table",
                                                "template", "head",  "body", "frameset", "html"};
        for (const char* m : modeNames)
            if (name == m) set(gModeAnchor);
        return g;
    }
    const Ids& n = ids();
    set(gHTML);
    bool special = id < special_.size() && special_[id];
    Kind k = kindOf(id);
    if (special) {
        set(gSpecial);
        if (id != n.address && id != n.div && id != n.p) set(gSpecialNotADP);
    }
    bool scope = id == n.applet || id == n.caption || id == n.html || id == n.table || id == n.td ||
                 id == n.th || id == n.marquee || id == n.object || id == n.templ;
    if (scope) {
        set(gScope);
        set(gButtonScope);
        set(gListScope);
    }
    if (id == n.button) set(gButtonScope);
    if (id == n.ol || id == n.ul) set(gListScope);
    if (id == n.table || id == n.templ) set(gTableScope);
    if (k == Kind::tableSection || id == n.templ) set(gTableBodyScope);
    if (id == n.tr || id == n.templ) set(gRowScope);
    if (id == n.select || k == Kind::tableCell || id == n.tr || k == Kind::tableSection || id == n.caption ||
        id == n.colgroup || id == n.table || id == n.templ)
        set(gModeAnchor);
    if (k == Kind::tableCell) set(gCell);
    if (k == Kind::tableSection) set(gSection);
    if (k == Kind::heading) set(gHeading);
    return g;
}

// The builder takes this element out of the middle of the stack.
void TreeModel::remove(std::uint32_t position) {
    if (position == top()) {
        popThrough(position);
        return;
    }
    Entry& e = stack_[position];
    for (std::uint32_t g = 0; g < groupCount; ++g) {
        if (!(e.groups & (1u << g)) || g == gHTML) continue;  // gHTML is cleaned lazily
        auto& v = groups_[g];
        v.erase(std::lower_bound(v.begin(), v.end(), position));
    }
    if (e.flags & fForeign) {
        if (lastForeign_[e.id] == position) lastForeign_[e.id] = e.previousSame;
    } else {
        if (lastHTML_[e.id] == position) lastHTML_[e.id] = e.previousSame;
        if (e.flags & fFormatting) --openFormatting_[e.id];
    }
    // Still counted: the element stays in the tree, its children below it.
    e.flags |= fDead;
}

}  // namespace karvel::nesting
