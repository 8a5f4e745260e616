// The tree builder's "in body" insertion mode: every start and end tag outside
// tables, selects and templates, and the one all other modes fall back to.

#include "html/HTMLOpenElements.h"

#include <algorithm>

namespace karvel::nesting {

// Sorts a start tag by its kind and updates the model: which entries are pushed or popped, mode_
// and effect_. Each path returns Step::done, so the caller never has to reprocess the tag in
// another mode.
TreeModel::Step TreeModel::startInBody(const StartTag& tag) {
    const Ids& n = ids();
    switch (tag.kind) {
        case Kind::html:
        case Kind::body:
        case Kind::head:
        case Kind::frame:
        case Kind::caption:
        case Kind::colgroup:
        case Kind::col:
        case Kind::tableSection:
        case Kind::tableRow:
        // Tags of these kinds leave the open-element model, mode_ and effect_ unchanged here.
        case Kind::tableCell: return Step::done;
        case Kind::frameset: return Step::done;  // counted by the scanner
        case Kind::voidPlain: return Step::done;
        // Sets only effect_, with no push, so the caller reads what follows as raw text.
        case Kind::headRawText: effect_ = Effect::rawText; return Step::done;
        case Kind::templateTag:
            // The element, the templateModes_ entry and mode_ change together; endTemplate at the
            // matching end tag undoes them.
            push(tag.id);
            templateModes_.push_back(Mode::templateContents);
            mode_ = Mode::templateContents;
            return Step::done;
        case Kind::block:
        case Kind::preformatted:
            closeParagraph();
            push(tag.id);
            return Step::done;
        case Kind::paragraph:
            closeParagraph();
            push(tag.id);
            return Step::done;
        case Kind::heading:
            closeParagraph();
            if (topIs(Kind::heading)) popTop();
            push(tag.id);
            return Step::done;
        case Kind::form:
            if (formPointer_ && templates_ == 0) return Step::done;
            closeParagraph();
            push(tag.id);
            if (templates_ == 0) formPointer_ = true;
            return Step::done;
        case Kind::isindex:
            if (formPointer_ && templates_ == 0) return Step::done;
            closeParagraph();
            return Step::done;
        case Kind::listItem: {
            std::uint32_t q = innermost(n.li);
            // An open li is popped through only when clearAbove(gSpecialNotADP, q) holds;
            // otherwise the new item nests inside it.
            if (q != none && clearAbove(gSpecialNotADP, q)) popThrough(q);
            closeParagraph();
            push(tag.id);
            return Step::done;
        }
        case Kind::definition: {
            std::uint32_t dd = innermost(n.dd), dt = innermost(n.dt);
            // Takes whichever of dd and dt is innermost. For example, dd at 3 and dt at 5 gives q
            // = 5; dd at 3 with no dt gives 3; with neither, q stays none and nothing is popped.
            std::uint32_t q = dd == none ? dt : dt == none ? dd : std::max(dd, dt);
            if (q != none && clearAbove(gSpecialNotADP, q)) popThrough(q);
            closeParagraph();
            push(tag.id);
            return Step::done;
        }
        case Kind::plaintext:
            closeParagraph();
            push(tag.id);
            // Pushed first and then effect_ is switched, so everything after this tag is read as
            // plain text inside the new element.
            effect_ = Effect::plainText;
            return Step::done;
        case Kind::button:
            // A button inside an open button in scope first closes the older one, so buttons are
            // never left nested.
            if (inScope(n.button, gScope)) {
                generateImpliedEndTags();
                popThrough(innermost(n.button));
            }
            reconstruct();
            push(tag.id);
            return Step::done;
        case Kind::anchor:
            // Runs before reconstruct so that an open anchor is closed first and is not rebuilt
            // around the new one.
            closeFormattingForStart(tag.id);
            reconstruct();
            push(tag.id, tag.attributes);
            return Step::done;
        case Kind::nobr:
            reconstruct();
            // A nobr already in scope is closed and the formatting rebuilt before the new one is
            // pushed.
            if (inScope(tag.id, gScope)) {
                closeFormatting(tag.id);
                reconstruct();
            }
            push(tag.id, tag.attributes);
            return Step::done;
        case Kind::formatting:
            reconstruct();
            push(tag.id, tag.attributes);
            return Step::done;
        case Kind::appletLike:
            reconstruct();
            push(tag.id);
            return Step::done;
        case Kind::table:
            // In quirks mode an open paragraph stays open and the table goes inside it.
            if (!quirks_) closeParagraph();
            push(tag.id);
            mode_ = Mode::table;
            return Step::done;
        case Kind::br:
        case Kind::input:
        case Kind::keygen:
        case Kind::voidReconstruct: reconstruct(); return Step::done;
        case Kind::hr: closeParagraph(); return Step::done;
        case Kind::textarea: effect_ = Effect::rawText; return Step::done;
        case Kind::xmp:
            closeParagraph();
            reconstruct();
            effect_ = Effect::rawText;
            return Step::done;
        case Kind::iframe:
        case Kind::noembed: effect_ = Effect::rawText; return Step::done;
        case Kind::select:
            reconstruct();
            push(tag.id);
            // A select opened from any table-related mode gets the in-table variant. For example,
            // mode_ == cell gives selectInTable, while body gives select.
            mode_ = (mode_ == Mode::table || mode_ == Mode::caption || mode_ == Mode::tableBody ||
                     mode_ == Mode::row || mode_ == Mode::cell)
                        ? Mode::selectInTable
                        : Mode::select;
            return Step::done;
        case Kind::option:
        case Kind::optgroup:
            // An option left open on top is closed, so consecutive options or optgroups become
            // siblings.
            if (topIsId(n.option)) popTop();
            reconstruct();
            push(tag.id);
            return Step::done;
        case Kind::rubyBase:
            if (inScope(n.ruby, gScope)) generateImpliedEndTags();
            push(tag.id);
            return Step::done;
        case Kind::rubyText:
            // Unlike rubyBase, the implied end tags are generated with n.rtc, so an open rtc can
            // stay open around the new rt.
            if (inScope(n.ruby, gScope)) generateImpliedEndTags(n.rtc);
            push(tag.id);
            return Step::done;
        case Kind::svg:
        case Kind::math:
            reconstruct();
            // A self-closing svg or math tag opens nothing. Otherwise the foreign id, a foreign
            // flag, the svg-or-math choice and the written name are passed to push.
            if (!tag.selfClosing) push(tag.foreignId, 0, true, tag.kind == Kind::svg, tag.name);
            return Step::done;
        case Kind::other:
            reconstruct();
            push(tag.id);
            return Step::done;
    }
    // Reached only when tag.kind matches none of the cases above.
    return Step::done;
}

TreeModel::Step TreeModel::endInBody(std::uint32_t id) {
    const Ids& n = ids();
    Kind k = kindOf(id);
    switch (k) {
        // The template's element, its mode entry and mode_ are handled by endTemplate.
        case Kind::templateTag: endTemplate(); return Step::done;
        case Kind::body:
        case Kind::html:
        case Kind::head: return Step::done;
        case Kind::block:
        case Kind::preformatted:
        case Kind::button:
            if (inScope(id, gScope)) {
                generateImpliedEndTags();
                popThrough(innermost(id));
            }
            return Step::done;
        case Kind::form: {
            // This parser closes a form through its form pointer alone, also inside
            // a template (where the pointer is never set, so </form> does nothing).
            bool pointer = formPointer_;
            // The pointer is cleared before any check, so a </form> that closes nothing still
            // frees the pointer for a later form.
            formPointer_ = false;
            std::uint32_t q = innermost(n.form);
            // Nothing closes when no form was pointed to, none is open, or clearAbove(gScope, q)
            // fails.
            if (!pointer || q == none || !clearAbove(gScope, q)) return Step::done;
            generateImpliedEndTags();
            // Uses remove(q) rather than popThrough.
            remove(q);
            return Step::done;
        }
        case Kind::paragraph:
            // Paragraphs are looked up in button scope and list items in list scope; the other
            // kinds here use gScope.
            if (inScope(n.p, gButtonScope)) {
                generateImpliedEndTags(n.p);
                popThrough(innermost(n.p));
            }
            return Step::done;
        case Kind::listItem:
            if (inScope(n.li, gListScope)) {
                generateImpliedEndTags(n.li);
                popThrough(innermost(n.li));
            }
            return Step::done;
        case Kind::definition:
            if (inScope(id, gScope)) {
                generateImpliedEndTags(id);
                popThrough(innermost(id));
            }
            return Step::done;
        case Kind::heading: {
            // Uses the last open element in gHeading, whatever the end tag's own level is, so
            // </h2> can close an open h3.
            std::uint32_t h = last(gHeading);
            if (h != none && clearAbove(gScope, h)) {
                generateImpliedEndTags();
                popThrough(h);
            }
            return Step::done;
        }
        case Kind::anchor:
        case Kind::nobr:
        case Kind::formatting: closeFormatting(id); return Step::done;
        case Kind::appletLike:
            if (inScope(id, gScope)) {
                generateImpliedEndTags();
                popThrough(innermost(id));
                // After the element is popped, formatting entries are cleared back to the last
                // marker.
                clearToLastMarker();
            }
            return Step::done;
        // An end br only rebuilds formatting.
        case Kind::br: reconstruct(); return Step::done;
        default: anyOtherEndTag(id); return Step::done;
    }
}

// Pops through the innermost open element with this id, but only when clearAbove(gSpecial, q)
// holds. An uncertain entry instead marks everything above the last special element.
void TreeModel::anyOtherEndTag(std::uint32_t id) {
    std::uint32_t q = innermost(id);
    if (q == none) return;
    if (!clearAbove(gSpecial, q)) return;
    if (isUncertain(q)) {
        std::uint32_t s = last(gSpecial);
        // For example, with the last special element at 4, makeUncertain(5) is called; with no
        // special element, makeUncertain(0) is called.
        makeUncertain(s == none ? 0 : s + 1);
        return;
    }
    popThrough(q);
}

}  // namespace karvel::nesting
