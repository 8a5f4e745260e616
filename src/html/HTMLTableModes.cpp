// The tree builder's table insertion modes: in table, in caption, in column
// group, in table body, in row and in cell. They open the sections, rows and
// column groups the markup leaves out and close cells and rows implicitly.

#include "html/HTMLOpenElements.h"

namespace karvel::nesting {

// Each case first pops back to the innermost table-scope element, then pushes the tag or an
// implied parent and switches mode.
TreeModel::Step TreeModel::startInTable(const StartTag& tag) {
    const Ids& n = ids();
    switch (tag.kind) {
        case Kind::caption:
            popAbove(last(gTableScope));
            push(tag.id);
            mode_ = Mode::caption;
            return Step::done;
        case Kind::colgroup:
            popAbove(last(gTableScope));
            push(tag.id);
            mode_ = Mode::columnGroup;
            return Step::done;
        // A col with no colgroup opens an implied colgroup, then goes round again. Column-group
        // mode drops the col itself, so "<table><col>" leaves table, colgroup.
        case Kind::col:
            popAbove(last(gTableScope));
            push(n.colgroup);
            mode_ = Mode::columnGroup;
            return Step::again;
        case Kind::tableSection:
            popAbove(last(gTableScope));
            push(tag.id);
            mode_ = Mode::tableBody;
            return Step::done;
        // One tr or td here opens an implied tbody. On the next round, table-body mode adds an
        // implied tr for a cell, and row mode then pushes the td. That is three levels from one
        // tag.
        case Kind::tableRow:
        case Kind::tableCell:
            popAbove(last(gTableScope));
            push(n.tbody);
            mode_ = Mode::tableBody;
            return Step::again;
        // A nested table start tag closes the open table, if one is in table scope, and is then
        // read again as a new table.
        case Kind::table:
            if (!inScope(n.table, gTableScope)) return Step::done;
            popThrough(innermost(n.table));
            resetMode();
            return Step::again;
        // A form here is never pushed. It only sets formPointer_, and only when no template is
        // open and the pointer is not already set.
        case Kind::form:
            if (templates_ > 0 || formPointer_) return Step::done;
            formPointer_ = true;
            return Step::done;
        default: return startInBody(tag);
    }
}

// A table-part start tag inside a caption closes the caption and is then read again in table mode.
// Implied end tags go first, so open paragraphs or list items inside it close too.
TreeModel::Step TreeModel::startInCaption(const StartTag& tag) {
    switch (tag.kind) {
        case Kind::caption:
        case Kind::col:
        case Kind::colgroup:
        case Kind::tableSection:
        case Kind::tableCell:
        case Kind::tableRow:
            if (!inScope(ids().caption, gTableScope)) return Step::done;
            generateImpliedEndTags();
            popThrough(innermost(ids().caption));
            clearToLastMarker();
            mode_ = Mode::table;
            return Step::again;
        default: return startInBody(tag);
    }
}

// Any other start tag closes the colgroup only when it is on top, and then goes round again in
// table mode. Otherwise, for example with a template above it, the tag is dropped.
TreeModel::Step TreeModel::startInColumnGroup(const StartTag& tag) {
    switch (tag.kind) {
        case Kind::html: return Step::done;
        case Kind::col: return Step::done;
        case Kind::templateTag: return startInBody(tag);
        default:
            if (!topIsId(ids().colgroup)) return Step::done;
            popTop();
            mode_ = Mode::table;
            return Step::again;
    }
}

TreeModel::Step TreeModel::startInTableBody(const StartTag& tag) {
    const Ids& n = ids();
    switch (tag.kind) {
        case Kind::tableRow:
            popAbove(last(gTableBodyScope));
            push(tag.id);
            mode_ = Mode::row;
            return Step::done;
        case Kind::tableCell:
            popAbove(last(gTableBodyScope));
            push(n.tr);
            mode_ = Mode::row;
            return Step::again;
        case Kind::caption:
        case Kind::col:
        case Kind::colgroup:
        case Kind::tableSection: {
            // The tag closes the open section only when a section exists and clearAbove accepts it
            // against table scope. Otherwise it is ignored. popTop then removes the section
            // itself.
            std::uint32_t s = last(gSection);
            if (s == none || !clearAbove(gTableScope, s)) return Step::done;
            popAbove(last(gTableBodyScope));
            popTop();
            mode_ = Mode::table;
            return Step::again;
        }
        default: return startInTable(tag);
    }
}

TreeModel::Step TreeModel::startInRow(const StartTag& tag) {
    const Ids& n = ids();
    switch (tag.kind) {
        case Kind::tableCell:
            popAbove(last(gRowScope));
            push(tag.id);
            mode_ = Mode::cell;
            return Step::done;
        case Kind::caption:
        case Kind::col:
        case Kind::colgroup:
        case Kind::tableSection:
        case Kind::tableRow:
            if (!inScope(n.tr, gTableScope)) return Step::done;
            popAbove(last(gRowScope));
            popTop();
            mode_ = Mode::tableBody;
            return Step::again;
        default: return startInTable(tag);
    }
}

// A table-part start tag inside a cell first closes that cell through closeCell, and is then read
// again in row mode.
TreeModel::Step TreeModel::startInCell(const StartTag& tag) {
    switch (tag.kind) {
        case Kind::caption:
        case Kind::col:
        case Kind::colgroup:
        case Kind::tableSection:
        case Kind::tableCell:
        case Kind::tableRow: {
            std::uint32_t c = last(gCell);
            if (c == none || !clearAbove(gTableScope, c)) return Step::done;
            closeCell();
            return Step::again;
        }
        default: return startInBody(tag);
    }
}

// Implied end tags go before the cell is popped. The marker clear and the switch to row mode
// follow, in that order.
void TreeModel::closeCell() {
    generateImpliedEndTags();
    popThrough(last(gCell));
    clearToLastMarker();
    mode_ = Mode::row;
}

// The kinds whose stray end tags the table modes drop instead of passing on to the in-body rules.
bool TreeModel::isTableStructure(Kind k) {
    return k == Kind::body || k == Kind::caption || k == Kind::col || k == Kind::colgroup || k == Kind::html ||
           k == Kind::tableSection || k == Kind::tableCell || k == Kind::tableRow;
}

TreeModel::Step TreeModel::endInTable(std::uint32_t id) {
    const Ids& n = ids();
    if (id == n.table) {
        if (!inScope(n.table, gTableScope)) return Step::done;
        popThrough(innermost(n.table));
        resetMode();
        return Step::done;
    }
    if (isTableStructure(kindOf(id))) return Step::done;
    return endInBody(id);
}

TreeModel::Step TreeModel::endInCaption(std::uint32_t id) {
    const Ids& n = ids();
    // A table end tag in a caption closes the caption, then returns again so table mode closes the
    // table as well.
    if (id == n.caption || id == n.table) {
        if (!inScope(n.caption, gTableScope)) return Step::done;
        generateImpliedEndTags();
        popThrough(innermost(n.caption));
        clearToLastMarker();
        mode_ = Mode::table;
        return id == n.table ? Step::again : Step::done;
    }
    if (isTableStructure(kindOf(id))) return Step::done;
    return endInBody(id);
}

// A col end tag is always ignored. Other end tags close a colgroup on top and go round again.
TreeModel::Step TreeModel::endInColumnGroup(std::uint32_t id) {
    const Ids& n = ids();
    if (id == n.colgroup) {
        if (topIsId(n.colgroup)) {
            popTop();
            mode_ = Mode::table;
        }
        return Step::done;
    }
    if (kindOf(id) == Kind::col) return Step::done;
    if (id == n.templ) {
        endTemplate();
        return Step::done;
    }
    if (!topIsId(n.colgroup)) return Step::done;
    popTop();
    mode_ = Mode::table;
    return Step::again;
}

TreeModel::Step TreeModel::endInTableBody(std::uint32_t id) {
    const Ids& n = ids();
    Kind k = kindOf(id);
    if (k == Kind::tableSection) {
        if (!inScope(id, gTableScope)) return Step::done;
        popAbove(last(gTableBodyScope));
        popTop();
        mode_ = Mode::table;
        return Step::done;
    }
    // The table end tag closes the section first, then returns again so table mode closes the
    // table.
    if (id == n.table) {
        std::uint32_t s = last(gSection);
        if (s == none || !clearAbove(gTableScope, s)) return Step::done;
        popAbove(last(gTableBodyScope));
        popTop();
        mode_ = Mode::table;
        return Step::again;
    }
    if (isTableStructure(k)) return Step::done;
    return endInTable(id);
}

TreeModel::Step TreeModel::endInRow(std::uint32_t id) {
    const Ids& n = ids();
    Kind k = kindOf(id);
    if (id == n.tr) {
        if (!inScope(n.tr, gTableScope)) return Step::done;
        popAbove(last(gRowScope));
        popTop();
        mode_ = Mode::tableBody;
        return Step::done;
    }
    // From a row, a table end tag unwinds in rounds. The row closes here, the section in
    // table-body mode, then the table in table mode. A section end tag must itself be in table
    // scope first.
    if (id == n.table || k == Kind::tableSection) {
        if (k == Kind::tableSection && !inScope(id, gTableScope)) return Step::done;
        if (!inScope(n.tr, gTableScope)) return Step::done;
        popAbove(last(gRowScope));
        popTop();
        mode_ = Mode::tableBody;
        return Step::again;
    }
    if (isTableStructure(k)) return Step::done;
    return endInTable(id);
}

TreeModel::Step TreeModel::endInCell(std::uint32_t id) {
    const Ids& n = ids();
    Kind k = kindOf(id);
    if (k == Kind::tableCell) {
        if (!inScope(id, gTableScope)) return Step::done;
        generateImpliedEndTags();
        popThrough(innermost(id));
        clearToLastMarker();
        mode_ = Mode::row;
        return Step::done;
    }
    // These end tags are dropped inside a cell. Table, section and row end tags close the cell,
    // and only if they are in table scope.
    if (k == Kind::body || k == Kind::caption || k == Kind::col || k == Kind::colgroup || k == Kind::html)
        return Step::done;
    if (id == n.table || k == Kind::tableSection || k == Kind::tableRow) {
        if (!inScope(id, gTableScope)) return Step::done;
        closeCell();
        return Step::again;
    }
    return endInBody(id);
}

}  // namespace karvel::nesting
