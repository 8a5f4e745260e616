// The builder's list of active formatting elements: the formatting elements it
// re-opens after a block or cell closed them, the markers that fence the list off
// inside tables, templates and objects, the end tag of a formatting element, and
// the adoption of content around blocks opened inside one.

#include "html/HTMLOpenElements.h"

#include <algorithm>
#include <vector>

namespace karvel::nesting {

std::uint64_t TreeModel::identityKey(std::uint32_t id, std::uint64_t attributes, std::uint32_t marker) const {
    return attributes * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(id) << 20) ^ marker;
}

void TreeModel::addPending(const Entry& e) {
    auto index = static_cast<std::uint32_t>(pending_.size());
    // An element whose marker was cleared has left the list: it does not wait.
    if (!std::binary_search(markers_.begin(), markers_.end(), e.marker)) return;
    pending_.push_back({e.id, e.attributes, e.serial, e.marker, true});
    ++pendingAlive_;
    ++pendingPerId_[e.id];
    auto& same = identical_[identityKey(e.id, e.attributes, e.marker)];
    same.push_back(index);
    if (same.size() > 3) {
        Pending& earliest = pending_[same.front()];
        same.pop_front();
        earliest.alive = false;
        --pendingAlive_;
        --pendingPerId_[earliest.id];
    }
}

void TreeModel::forgetPending(std::size_t index) {
    Pending& p = pending_[index];
    if (p.alive) {
        p.alive = false;
        --pendingAlive_;
        --pendingPerId_[p.id];
    }
    auto it = identical_.find(identityKey(p.id, p.attributes, p.marker));
    if (it != identical_.end()) {
        auto& same = it->second;
        auto at = std::find(same.begin(), same.end(), static_cast<std::uint32_t>(index));
        if (at != same.end()) same.erase(at);
        if (same.empty()) identical_.erase(it);
    }
}

// The builder's "clear the list back to the last marker": what waited after it
// (and what is still open from there) leaves the list.
void TreeModel::clearToLastMarker() {
    std::uint32_t cleared = markers_.back();
    markers_.pop_back();
    if (markers_.empty()) markers_.push_back(++markerSerials_);
    while (!pending_.empty() && pending_.back().marker == cleared) {
        forgetPending(pending_.size() - 1);
        pending_.pop_back();
    }
}

void TreeModel::removeOnePending(std::uint32_t id, std::uint32_t serial) {
    for (std::size_t i = pending_.size(); i-- > 0;) {
        if (pending_[i].marker != markers_.back()) break;
        if (pending_[i].alive && pending_[i].id == id && pending_[i].serial == serial) {
            forgetPending(i);
            return;
        }
    }
}

// Re-opens the waiting formatting elements of the current marker level, each in
// its old place in the builder's list.
void TreeModel::reopenPending() {
    std::size_t begin = pending_.size();
    while (begin > 0 && pending_[begin - 1].marker == markers_.back()) --begin;
    std::vector<Pending> reopen(pending_.begin() + static_cast<std::ptrdiff_t>(begin), pending_.end());
    for (std::size_t i = pending_.size(); i-- > begin;) forgetPending(i);
    pending_.resize(begin);
    // In the order of the builder's list, not the order they were closed in.
    std::stable_sort(reopen.begin(), reopen.end(),
                     [](const Pending& x, const Pending& y) { return x.serial < y.serial; });
    for (const Pending& p : reopen)
        if (p.alive) push(p.id, p.attributes, false, false, {}, false, crowded_[p.id] != 0, p.serial, p.marker);
}

// A formatting element's end tag (or an <a> or <nobr> that closes an open one).
void TreeModel::closeFormatting(std::uint32_t id) {
    // The builder closes the last such element in its list after the last marker:
    // an open one, or one waiting to be re-opened, which it then just forgets.
    std::uint32_t q = innermost(id);
    bool listed = q != none && stack_[q].marker == markers_.back();
    if (id < pendingPerId_.size() && pendingPerId_[id] > 0) {
        std::uint32_t waiting = 0;  // serial of the last waiting one
        std::size_t looked = 0;
        for (std::size_t i = pending_.size(); i-- > 0 && pending_[i].marker == markers_.back();) {
            if (++looked > 64) {
                waiting = none;  // too far to look: which one it is stays open
                break;
            }
            if (pending_[i].alive && pending_[i].id == id) waiting = std::max(waiting, pending_[i].serial);
        }
        if (waiting == none) {
            std::uint32_t b = last(gScope);
            makeUncertain(b == none ? 0 : b + 1);
            return;
        }
        if (waiting != 0 && (!listed || waiting > stack_[q].serial)) {
            removeOnePending(id, waiting);
            return;
        }
    }
    if (q == none) return;
    if (!listed) {
        // Not in the list after the last marker: an end tag like any other.
        anyOtherEndTag(id);
        return;
    }
    if (!clearAbove(gScope, q)) return;  // not in scope: ignored
    if (isUncertain(q)) {
        std::uint32_t b = last(gScope);
        makeUncertain(b == none ? 0 : b + 1);
        return;
    }
    if (clearAbove(gSpecial, q)) {
        popThrough(q);
        return;
    }
    adopt(q, id);
}

// The builder's adoption of content around blocks opened inside a formatting
// element: one block per round, for at most eight rounds. Each round takes out of
// the stack what lies between the element (or its copy) and the block, except the
// three formatting elements nearest the block, which it replaces by copies in
// place; the element's copy goes inside the block. A round left after the last
// block closes everything above it (what waits in the list stays there).
void TreeModel::adopt(std::uint32_t q, std::uint32_t id) {
    const auto& specials = groups_[gSpecial];
    auto first = std::upper_bound(specials.begin(), specials.end(), q);
    std::vector<std::uint32_t> blocks(first, specials.end());
    // Exact only when every element involved is known to be in the builder's list
    // and nothing there is uncertain already; otherwise keep all and mark it so.
    bool exact = !crowded_[id] && blocks.size() <= 7 && (uncertain_.empty() || uncertain_.back().second <= q);
    for (std::uint32_t pos = q + 1; exact && pos < blocks.back(); ++pos) {
        const Entry& e = stack_[pos];
        if (!(e.flags & fDead) && (e.flags & fFormatting) && crowded_[e.id]) exact = false;
    }
    if (!exact) {
        if (!crowded_[id] && blocks.size() <= 7) popThrough(blocks.back() + 1, false);
        makeUncertain(q);
        return;
    }
    std::uint32_t lower = q;
    for (std::uint32_t upper : blocks) {
        int visited = 0;
        for (std::uint32_t pos = upper; pos-- > lower + 1;) {
            const Entry& e = stack_[pos];
            if (e.flags & fDead) continue;
            ++visited;
            if (!(e.flags & fFormatting) || visited > 3) remove(pos);
        }
        lower = upper;
    }
    remove(q);
    popThrough(blocks.back() + 1, false);
}

void TreeModel::closeFormattingForStart(std::uint32_t id) {
    // An <a> while one is open (after the last marker) first closes it.
    std::uint32_t q = innermost(id);
    bool open = q != none && stack_[q].marker == markers_.back();
    bool waiting = pendingPerId_.size() > id && pendingPerId_[id] > 0;
    if (open || waiting) closeFormatting(id);
}

}  // namespace karvel::nesting
