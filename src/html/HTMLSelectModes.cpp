// The tree builder's "in select" and "in select in table" insertion modes:
// options and option groups close each other, and most other tags are ignored.

#include "html/HTMLOpenElements.h"

namespace karvel::nesting {

// True only when a select is open and every live entry above it is an HTML option or optgroup.
// Dead entries are skipped, and any other element, or a foreign one, ends the test. For example,
// select, option, div gives false.
bool TreeModel::selectInSelectScope() const {
    std::uint32_t q = innermost(ids().select);
    if (q == none) return false;
    for (std::uint32_t i = top(); i > q; --i) {
        const Entry& e = stack_[i];
        if (e.flags & fDead) continue;
        if ((e.flags & fForeign) || (e.id != ids().option && e.id != ids().optgroup)) return false;
    }
    return true;
}

// Step::again tells the caller to feed the same tag once more, in the mode resetMode chose. An
// open option on top is closed before a new option, and before an optgroup, which also closes an
// optgroup then on top.
TreeModel::Step TreeModel::startInSelect(const StartTag& tag) {
    const Ids& n = ids();
    switch (tag.kind) {
        case Kind::html: return Step::done;
        case Kind::option:
            if (topIsId(n.option)) popTop();
            push(tag.id);
            return Step::done;
        case Kind::optgroup:
            if (topIsId(n.option)) popTop();
            if (topIsId(n.optgroup)) popTop();
            push(tag.id);
            return Step::done;
        // A nested select start tag closes the open select and is itself dropped. Nothing is
        // pushed for it.
        case Kind::select:
            if (!selectInSelectScope()) return Step::done;
            popThrough(innermost(n.select));
            resetMode();
            return Step::done;
        // These close the select like a nested select, but then go round again, so the element is
        // still created in the new mode.
        case Kind::input:
        case Kind::keygen:
        case Kind::textarea:
            if (!selectInSelectScope()) return Step::done;
            popThrough(innermost(n.select));
            resetMode();
            return Step::again;
        case Kind::templateTag: return startInBody(tag);
        // The script is not pushed. Only the raw-text effect is set, so its contents are not read
        // as tags. Other head raw-text tags are ignored here.
        case Kind::headRawText:
            if (tag.name == "script") {
                effect_ = Effect::rawText;
            }
            return Step::done;
        default: return Step::done;
    }
}

// A table-structure start tag closes the select and is read again in the table mode that resetMode
// picks. Anything else follows the in-select rules.
TreeModel::Step TreeModel::startInSelectInTable(const StartTag& tag) {
    switch (tag.kind) {
        case Kind::caption:
        case Kind::table:
        case Kind::tableSection:
        case Kind::tableRow:
        case Kind::tableCell:
            popThrough(innermost(ids().select));
            resetMode();
            return Step::again;
        default: return startInSelect(tag);
    }
}

TreeModel::Step TreeModel::endInSelect(std::uint32_t id) {
    const Ids& n = ids();
    Kind k = kindOf(id);
    // In select in table, the select is closed only when the ended table part is itself in table
    // scope. Otherwise the end tag is ignored.
    if (mode_ == Mode::selectInTable && (k == Kind::caption || id == n.table || k == Kind::tableSection ||
                                         k == Kind::tableRow || k == Kind::tableCell)) {
        if (!inScope(id, gTableScope)) return Step::done;
        popThrough(innermost(n.select));
        resetMode();
        return Step::again;
    }
    // An option directly above an optgroup is dropped first. So after optgroup, option, an
    // optgroup end tag pops both. A foreign entry named optgroup does not count.
    if (id == n.optgroup) {
        if (topIsId(n.option) && stack_.size() >= 2 && !(stack_[top() - 1].flags & fForeign) &&
            stack_[top() - 1].id == n.optgroup)
            popTop();
        if (topIsId(n.optgroup)) popTop();
        return Step::done;
    }
    if (id == n.option) {
        if (topIsId(n.option)) popTop();
        return Step::done;
    }
    if (id == n.select) {
        if (!selectInSelectScope()) return Step::done;
        popThrough(innermost(n.select));
        resetMode();
        return Step::done;
    }
    // A template end tag goes to endTemplate. Every other end tag is ignored in these modes.
    if (id == n.templ) endTemplate();
    return Step::done;
}

}  // namespace karvel::nesting
