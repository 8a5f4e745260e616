// How the tree builder takes each token: in the head, in foreign content or by
// the current insertion mode, re-running a token when a mode hands it to another;
// resetting the insertion mode from the stack of open elements; and the stack of
// template insertion modes.

#include "html/HTMLOpenElements.h"

namespace karvel::nesting {

// Feeds each start tag, end tag and text token through the tree builder's rules. Tokens before the
// body go first to the head handlers, which either take them or pass them on. Tokens under a
// foreign top element go to the foreign-content handlers, and the rest go to the handler of mode_.
// A handler that switches mode_ and returns Step::again runs the same token again under the new
// mode. resetMode picks mode_ from the innermost mode-deciding open element, and falls back to the
// top of templateModes_, which startInTemplate rewrites and endTemplate pops.
Effect TreeModel::startTag(const StartTag& tag) {
    if (inHead_ && stack_.empty()) {
        bool handled = true;
        Effect effect = startInHead(tag, handled);
        if (handled) return effect;
    }
    // Each pass tests foreign content again, since a handler returning Step::again may have
    // changed the stack as well as mode_.
    for (;;) {
        if (inForeignContentFor(tag)) return foreignStart(tag);
        Step step = startInMode(tag);
        if (step == Step::done) return effect_;
    }
}

void TreeModel::endTag(std::uint32_t id, std::uint32_t foreignId) {
    if (inHead_ && stack_.empty() && endInHead(id)) return;
    // foreignEnd decides by the tag's foreign id; when it does not take the tag, the tag falls to
    // the HTML insertion mode.
    if (!stack_.empty() && (stack_.back().flags & fForeign) && foreignEnd(foreignId)) return;
    // Reprocessing is capped at eight passes, so an end tag that keeps returning Step::again ends
    // the loop instead of cycling without end.
    for (int guard = 0; guard < 8; ++guard)
        if (endInMode(id) == Step::done) return;
}

void TreeModel::text(std::string_view text) {
    if (text.empty()) return;
    // Whitespace before the body is dropped; any other text ends both the head and a head
    // noscript, then goes on like body text.
    if (inHead_ && stack_.empty()) {
        if (isWhitespace(text)) return;
        inHead_ = headNoscript_ = false;
    }
    // Text directly in a foreign element reconstructs no formatting elements unless that element
    // is an HTML integration point or a MathML text integration point.
    if (!stack_.empty() && (stack_.back().flags & fForeign)) {
        const Entry& top = stack_.back();
        if (!(top.flags & (fIntegration | fMathText))) return;
    }
    switch (mode_) {
        // Text in either select mode never reconstructs formatting elements.
        case Mode::select:
        case Mode::selectInTable: return;
        case Mode::columnGroup:
            if (isWhitespace(text)) return;
            // Non-whitespace text closes a colgroup at the top and switches to table mode before
            // reconstructing.
            if (topIs(Kind::colgroup)) {
                popTop();
                mode_ = Mode::table;
            }
            break;
        case Mode::table:
        case Mode::tableBody:
        case Mode::row:
            // Whitespace directly in a table, section, row or template reconstructs nothing; any
            // other text falls through and reconstructs.
            if (isWhitespace(text) && topIsTableContext()) return;
            break;
        default: break;
    }
    reconstruct();
}

TreeModel::Step TreeModel::startInMode(const StartTag& tag) {
    // Cleared on each pass, so only the handler that finally takes the tag sets the effect
    // startTag returns.
    effect_ = Effect::normal;
    switch (mode_) {
        case Mode::body: return startInBody(tag);
        case Mode::table: return startInTable(tag);
        case Mode::caption: return startInCaption(tag);
        case Mode::columnGroup: return startInColumnGroup(tag);
        case Mode::tableBody: return startInTableBody(tag);
        case Mode::row: return startInRow(tag);
        case Mode::cell: return startInCell(tag);
        case Mode::select: return startInSelect(tag);
        case Mode::selectInTable: return startInSelectInTable(tag);
        case Mode::templateContents: return startInTemplate(tag);
    }
    return Step::done;
}

TreeModel::Step TreeModel::endInMode(std::uint32_t id) {
    switch (mode_) {
        case Mode::body: return endInBody(id);
        case Mode::table: return endInTable(id);
        case Mode::caption: return endInCaption(id);
        case Mode::columnGroup: return endInColumnGroup(id);
        case Mode::tableBody: return endInTableBody(id);
        case Mode::row: return endInRow(id);
        case Mode::cell: return endInCell(id);
        case Mode::select:
        case Mode::selectInTable: return endInSelect(id);
        case Mode::templateContents:
            // In template contents only the template end tag acts; every other end tag is ignored.
            if (id == ids().templ) endTemplate();
            return Step::done;
    }
    return Step::done;
}

void TreeModel::resetMode() {
    // The innermost open element that decides the mode; with none open, the mode is body.
    std::uint32_t a = last(gModeAnchor);
    if (a == none) {
        mode_ = Mode::body;
        return;
    }
    // This check comes before any name test, so a foreign element with a table-part name never
    // selects a table mode.
    if (stack_[a].flags & fForeign) {
        // A foreign element named like a table part (or html, head, body) now
        // decides how the parser reads what follows, in ways the model does not
        // follow; only crafted markup does this, and it is refused.
        lose();
        mode_ = Mode::body;
        return;
    }
    const Ids& n = ids();
    std::uint32_t id = stack_[a].id;
    Kind k = kindOf(id);
    // A select counts as in a table when the nearest table-scope element lies below it and is a
    // table, not a template; e.g. a table at 2 and a select at 5 give selectInTable.
    if (id == n.select) {
        std::uint32_t t = last(gTableScope);
        mode_ = t != none && t < a && stack_[t].id == n.table ? Mode::selectInTable : Mode::select;
    } else if (k == Kind::tableCell) {
        mode_ = Mode::cell;
    } else if (id == n.tr) {
        mode_ = Mode::row;
    } else if (k == Kind::tableSection) {
        mode_ = Mode::tableBody;
    } else if (id == n.caption) {
        mode_ = Mode::caption;
    } else if (id == n.colgroup) {
        mode_ = Mode::columnGroup;
    } else if (id == n.table) {
        mode_ = Mode::table;
    } else {
        // Any other anchor takes the current template's mode, or body when no template mode is
        // stacked.
        mode_ = templateModes_.empty() ? Mode::body : templateModes_.back();
    }
}

// handled keeps the caller's true unless the tag leaves the head for the insertion modes; the
// returned effect matters only when handled stays true.
Effect TreeModel::startInHead(const StartTag& tag, bool& handled) {
    std::string_view name = tag.name;
    bool headVoid = name == "base" || name == "basefont" || name == "bgsound" || name == "link" || name == "meta";
    // Inside a head noscript only head void elements, noframes, style and the ignored html, head
    // and noscript stay; anything else ends the noscript and is read as in the head.
    if (headNoscript_) {
        if (name == "basefont" || name == "bgsound" || name == "link" || name == "meta") return Effect::normal;
        if (name == "noframes" || name == "style") return Effect::rawText;
        if (tag.kind == Kind::html || tag.kind == Kind::head || name == "noscript") return Effect::normal;
        headNoscript_ = false;
    }
    if (tag.kind == Kind::html || tag.kind == Kind::head || headVoid) return Effect::normal;
    if (tag.kind == Kind::headRawText) return Effect::rawText;
    if (name == "noscript") {
        headNoscript_ = true;
        return Effect::normal;
    }
    // A template is passed on to the modes but keeps the model in the head; every other tag that
    // reaches here leaves the head for good.
    if (tag.kind != Kind::templateTag) inHead_ = false;
    handled = false;
    return Effect::normal;
}

// True when the end tag was taken in the head.
bool TreeModel::endInHead(std::uint32_t id) {
    Kind k = kindOf(id);
    // Inside a head noscript every end tag but noscript and br is ignored; br ends the noscript
    // and is then read as in the head.
    if (headNoscript_) {
        if (id == ids().noscript) {
            headNoscript_ = false;
            return true;
        }
        if (k != Kind::br) return true;
        headNoscript_ = false;
    }
    // These end tags leave the head and go on to the insertion modes.
    if (k == Kind::body || k == Kind::html || k == Kind::br) {
        inHead_ = false;
        return false;
    }
    // A template end tag goes on to the modes with the head kept; every other end tag is ignored
    // here.
    return k != Kind::templateTag;
}

TreeModel::Step TreeModel::startInTemplate(const StartTag& tag) {
    Mode next;
    std::string_view name = tag.name;
    // Head void elements push nothing in template contents.
    if (name == "base" || name == "basefont" || name == "bgsound" || name == "link" || name == "meta")
        return Step::done;
    switch (tag.kind) {
        case Kind::headRawText:
        case Kind::templateTag: return startInBody(tag);
        case Kind::caption:
        case Kind::colgroup:
        // Table parts replace the current template mode and rerun the tag there; e.g.
        // <template><td> sets row mode, and startInRow then takes the td.
        case Kind::tableSection: next = Mode::table; break;
        case Kind::col: next = Mode::columnGroup; break;
        case Kind::tableRow: next = Mode::tableBody; break;
        case Kind::tableCell: next = Mode::row; break;
        default: next = Mode::body; break;
    }
    if (!templateModes_.empty()) templateModes_.back() = next;
    mode_ = next;
    return Step::again;
}

void TreeModel::endTemplate() {
    // A template end tag with no template open is ignored.
    if (templates_ == 0) return;
    generateImpliedEndTags();
    popThrough(innermost(ids().templ));
    clearToLastMarker();
    // The template's mode is popped before resetMode, so resetMode sees the enclosing template's
    // mode.
    if (!templateModes_.empty()) templateModes_.pop_back();
    resetMode();
}

}  // namespace karvel::nesting
