#pragma once

// The builder's stack of open elements: pushing an element (with the groups that
// make each scope test one look-up), popping it (a formatting element closed by
// anything but its own end tag waits to be re-opened), and the two steps every mode
// takes on it, closing a paragraph and generating implied end tags. Every tag goes
// through these, so they stay inline; the rarer steps are in HTMLOpenElements.cpp.
// Internal to the nesting pre-scan.

#include "html/HTMLTreeModel.h"

namespace karvel::nesting {

inline void TreeModel::push(std::uint32_t id, std::uint64_t attributes, bool foreign, bool svg,
                            std::string_view name, bool htmlEncoding, bool uncertain, std::uint32_t serial,
                            std::uint32_t marker) {
    growIds(id);
    auto position = static_cast<std::uint32_t>(stack_.size());
    Entry e;
    e.id = id;
    e.attributes = attributes;
    e.serial = 0;
    e.marker = 0;
    if (foreign) {
        e.groups = groupsFor(id, true, svg, name);
    } else {
        if (htmlGroups_[id] == none) htmlGroups_[id] = groupsFor(id, false, false, {});
        e.groups = htmlGroups_[id];
    }
    e.flags = 0;
    const Ids& n = ids();
    if (foreign) {
        e.flags |= fForeign;
        if (svg) {
            e.flags |= fSVG;
            if (name == "foreignobject" || name == "desc" || name == "title") e.flags |= fIntegration;
        } else {
            if (name == "mi" || name == "mo" || name == "mn" || name == "ms" || name == "mtext")
                e.flags |= fMathText;
            if (name == "annotation-xml") {
                e.flags |= fAnnotation;
                if (htmlEncoding) e.flags |= fIntegration;
            }
        }
        e.previousSame = lastForeign_[id];
        lastForeign_[id] = position;
    } else {
        Kind k = kindOf(id);
        if (k == Kind::formatting || k == Kind::anchor || k == Kind::nobr) {
            e.flags |= fFormatting;
            if (serial == none) {
                serial = ++serials_;
                if (openFormatting_[id] + pendingPerId_[id] >= 3) crowded_[id] = 1;
            }
            e.serial = serial;
            e.marker = marker == none ? markers_.back() : marker;
            ++openFormatting_[id];
        }
        if (id == n.applet || id == n.marquee || id == n.object || id == n.templ || id == n.td ||
            id == n.th || id == n.caption)
            markers_.push_back(++markerSerials_);
        if (id == n.templ) ++templates_;
        e.previousSame = lastHTML_[id];
        lastHTML_[id] = position;
    }
    for (std::uint32_t g = 0; g < groupCount; ++g)
        if (e.groups & (1u << g)) groups_[g].push_back(position);
    stack_.push_back(e);
    ++live_;
    ++created_;
    if (live_ > deepest_) deepest_ = live_;
    if (uncertain) makeUncertain(position);
}

// Pops the top entry; formatting elements other than `target` wait to be re-opened.
inline void TreeModel::popTop(std::uint32_t target) {
    auto position = top();
    Entry e = stack_.back();
    stack_.pop_back();

    if (!uncertain_.empty()) {
        if (uncertain_.back().first >= position) uncertain_.pop_back();
        else if (uncertain_.back().second > position) uncertain_.back().second = position;
    }
    --live_;
    for (std::uint32_t g = 0; g < groupCount; ++g)
        if ((e.groups & (1u << g)) && !groups_[g].empty() && groups_[g].back() == position) groups_[g].pop_back();
    if (e.flags & fDead) return;
    if (e.flags & fForeign) {
        if (lastForeign_[e.id] == position) lastForeign_[e.id] = e.previousSame;
        while (lastForeign_[e.id] != none && (stack_[lastForeign_[e.id]].flags & fDead))
            lastForeign_[e.id] = stack_[lastForeign_[e.id]].previousSame;
        return;
    }
    if (e.flags & fFormatting) --openFormatting_[e.id];
    if (lastHTML_[e.id] == position) lastHTML_[e.id] = e.previousSame;
    while (lastHTML_[e.id] != none && (stack_[lastHTML_[e.id]].flags & fDead))
        lastHTML_[e.id] = stack_[lastHTML_[e.id]].previousSame;
    if (e.id == ids().templ) --templates_;
    if ((e.flags & fFormatting) && position != target) addPending(e);
}

// Pops `position` and everything above it. The element at `position` is the one
// an end tag closes; only the others may be re-opened.
inline void TreeModel::popThrough(std::uint32_t position, bool closesTarget) {
    std::uint32_t target = closesTarget ? position : none;
    while (!stack_.empty() && stack_.size() > position) popTop(target);
    while (!stack_.empty() && (stack_.back().flags & fDead)) popTop();
}

inline void TreeModel::popAbove(std::uint32_t position) {
    popThrough(position == none ? 0 : position + 1, false);
}

inline void TreeModel::closeParagraph() {
    if (inScope(ids().p, gButtonScope)) popThrough(innermost(ids().p));
}

inline void TreeModel::generateImpliedEndTags(std::uint32_t except) {
    while (!stack_.empty()) {
        const Entry& e = stack_.back();
        if (e.flags & fForeign) return;
        if (e.id == except) return;
        Kind k = kindOf(e.id);
        if (k == Kind::definition || k == Kind::listItem || k == Kind::optgroup || k == Kind::option ||
            k == Kind::paragraph || k == Kind::rubyBase || k == Kind::rubyText)
            popTop();
        else
            return;
    }
}

}  // namespace karvel::nesting
