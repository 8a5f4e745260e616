#include "html/HTMLNestingScan.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Text.h"

namespace karvel {

namespace {

// The scan is a small model of the HTML tree builder: it keeps the builder's stack
// of open elements (names only), its insertion modes and the formatting elements it
// may re-open, and runs the builder's rules for every tag. It must never report
// less nesting than the builder makes, so wherever a rule depends on something the
// model does not keep (which element a misnested formatting end tag really closes,
// which closed formatting elements the builder re-opens) the model keeps elements
// open and marks them "uncertain": an uncertain element counts, but no end tag is
// trusted to close it or anything above it, as the builder may not have it there.
// Block-like ("special") elements are never uncertain, so scope and barrier tests
// are always exact.

constexpr std::uint32_t none = 0xFFFFFFFFu;

enum class Kind : std::uint8_t {
    other,
    formatting,
    anchor,
    nobr,
    block,
    paragraph,
    heading,
    preformatted,
    form,
    listItem,
    definition,
    plaintext,
    button,
    appletLike,
    table,
    hr,
    br,
    input,
    keygen,
    voidReconstruct,
    voidPlain,
    headRawText,
    textarea,
    xmp,
    iframe,
    noembed,
    select,
    option,
    optgroup,
    rubyBase,
    rubyText,
    svg,
    math,
    html,
    head,
    body,
    frameset,
    frame,
    caption,
    colgroup,
    col,
    tableSection,
    tableRow,
    tableCell,
    templateTag,
    isindex,
};

struct KnownName {
    const char* name;
    Kind kind;
    bool special;
};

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
constexpr std::uint32_t knownCount = sizeof(knownNames) / sizeof(knownNames[0]);

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using NameMap = std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>>;

const NameMap& knownIds() {
    static const NameMap map = [] {
        NameMap m;
        for (std::uint32_t i = 0; i < knownCount; ++i) m.emplace(knownNames[i].name, i);
        return m;
    }();
    return map;
}

std::uint32_t known(std::string_view name) { return knownIds().find(name)->second; }

// Ids of the names the rules test one by one.
struct Ids {
    std::uint32_t address = known("address"), applet = known("applet"), button = known("button"),
                  caption = known("caption"), colgroup = known("colgroup"), dd = known("dd"), div = known("div"),
                  dt = known("dt"), font = known("font"), form = known("form"), html = known("html"),
                  li = known("li"), marquee = known("marquee"), object = known("object"), ol = known("ol"),
                  optgroup = known("optgroup"), option = known("option"), p = known("p"), ruby = known("ruby"),
                  rtc = known("rtc"), select = known("select"), table = known("table"), tbody = known("tbody"),
                  td = known("td"), templ = known("template"), tfoot = known("tfoot"), th = known("th"),
                  thead = known("thead"), tr = known("tr"), ul = known("ul"), noscript = known("noscript");
};
const Ids& ids() {
    static const Ids value;
    return value;
}

// Groups of open elements whose positions the model keeps, so each test of the
// rules ("is there a p in button scope", "the nearest table") is one look-up.
enum Group : std::uint32_t {
    gSpecial,         // the builder's "special" elements
    gScope,           // elements that bound the default scope
    gButtonScope,     // ... and button
    gListScope,       // ... and ol, ul
    gSpecialNotADP,   // special elements other than address, div and p
    gTableScope,      // table, template
    gTableBodyScope,  // tbody, thead, tfoot, template
    gRowScope,        // tr, template
    gModeAnchor,      // elements that decide the insertion mode
    gCell,            // td, th
    gSection,         // tbody, thead, tfoot
    gHeading,         // h1 to h6
    gHTML,            // every HTML (not foreign) element
    groupCount
};

enum EntryFlag : std::uint16_t {
    fFormatting = 1,
    fForeign = 2,
    fSVG = 4,
    fIntegration = 16,  // an HTML integration point
    fMathText = 32,     // a MathML text integration point
    fDead = 64,         // removed by the builder from inside the stack
    fAnnotation = 128,  // MathML annotation-xml
};

enum class Mode : std::uint8_t {
    body,
    table,
    caption,
    columnGroup,
    tableBody,
    row,
    cell,
    select,
    selectInTable,
    templateContents,
};

enum class Effect : std::uint8_t { normal, rawText, plainText };

struct StartTag {
    std::uint32_t id = 0;           // as an HTML element (gumbo's tag: unknown names are one)
    std::uint32_t foreignId = 0;    // as a foreign element (by name)
    Kind kind = Kind::other;
    bool selfClosing = false;
    bool fontBreaksOut = false;     // font with color, face or size
    bool htmlEncoding = false;      // annotation-xml with an HTML encoding
    bool mathGlyph = false;         // mglyph, malignmark
    std::uint64_t attributes = 0;   // hash of the attribute text, for formatting elements
    std::string_view name;          // lower-case
};

struct Entry {
    std::uint32_t id;
    std::uint32_t previousSame;  // next live entry below with the same id and namespace
    std::uint64_t attributes;
    std::uint32_t groups;
    std::uint32_t serial;        // formatting elements: place in the builder's list
    std::uint32_t marker;        // ... and the marker before it there
    std::uint16_t flags;
};

class TreeModel {
public:
    TreeModel(bool quirks, bool fragment, const std::vector<Kind>& kinds, const std::vector<std::uint8_t>& special)
        : quirks_(quirks), fragment_(fragment), kinds_(kinds), special_(special) {}

    std::size_t deepest() const noexcept { return deepest_; }
    std::size_t created() const noexcept { return created_; }

    // Whether the next token is read as foreign content (CDATA sections, no raw text).
    bool foreignContent() const noexcept { return !stack_.empty() && (stack_.back().flags & fForeign); }

    Effect startTag(const StartTag& tag) {
        if (inHead_ && stack_.empty()) {
            bool handled = true;
            Effect effect = startInHead(tag, handled);
            if (handled) return effect;
        }
        for (;;) {
            if (inForeignContentFor(tag)) return foreignStart(tag);
            Step step = startInMode(tag);
            if (step == Step::done) return effect_;
        }
    }

    void endTag(std::uint32_t id, std::uint32_t foreignId) {
        if (inHead_ && stack_.empty() && endInHead(id)) return;
        if (!stack_.empty() && (stack_.back().flags & fForeign) && foreignEnd(foreignId)) return;
        for (int guard = 0; guard < 8; ++guard)
            if (endInMode(id) == Step::done) return;
    }

    void text(std::string_view text) {
        if (text.empty()) return;
        if (inHead_ && stack_.empty()) {
            if (isWhitespace(text)) return;
            inHead_ = headNoscript_ = false;
        }
        if (!stack_.empty() && (stack_.back().flags & fForeign)) {
            const Entry& top = stack_.back();
            if (!(top.flags & (fIntegration | fMathText))) return;
        }
        switch (mode_) {
            case Mode::select:
            case Mode::selectInTable: return;
            case Mode::columnGroup:
                if (isWhitespace(text)) return;
                if (topIs(Kind::colgroup)) {
                    popTop();
                    mode_ = Mode::table;
                }
                break;
            case Mode::table:
            case Mode::tableBody:
            case Mode::row:
                if (isWhitespace(text) && topIsTableContext()) return;
                break;
            default: break;
        }
        reconstruct();
    }

private:
    enum class Step { done, again };

    const bool quirks_;
    const bool fragment_;  // gumbo's fragment parse keeps HTML tags inside foreign content foreign
    // Before the body: what comes in the head does not nest, and a <noscript> there
    // holds only head elements.
    bool inHead_ = !fragment_;
    bool headNoscript_ = false;
    const std::vector<Kind>& kinds_;
    const std::vector<std::uint8_t>& special_;
    std::vector<Entry> stack_;
    std::vector<std::uint32_t> groups_[groupCount];
    std::vector<std::uint32_t> lastHTML_;     // per id: innermost live HTML entry
    std::vector<std::uint32_t> lastForeign_;  // per id: innermost live foreign entry
    std::vector<std::uint32_t> htmlGroups_;   // per id: groups of its HTML element, once computed
    std::vector<std::pair<std::uint32_t, std::uint32_t>> uncertain_;  // [begin, end) of positions
    std::size_t live_ = 0;
    std::size_t deepest_ = 0;
    std::size_t created_ = 0;
    // Markers in the builder's list, by serial; the first stands for the list's start.
    // A marker goes only when the builder clears the list back to it, not when its
    // element closes some other way.
    std::vector<std::uint32_t> markers_{1};
    std::uint32_t markerSerials_ = 1;
    std::size_t templates_ = 0;
    bool formPointer_ = false;
    Mode mode_ = Mode::body;
    std::vector<Mode> templateModes_;
    Effect effect_ = Effect::normal;

    // Formatting elements closed by something other than their own end tag: the
    // builder re-opens them before the next text or phrasing element.
    struct Pending {
        std::uint32_t id;
        std::uint64_t attributes;
        std::uint32_t serial;
        std::uint32_t marker;  // the marker before it in the list
        bool alive;
    };
    std::vector<Pending> pending_;
    std::size_t pendingAlive_ = 0;
    std::vector<std::uint32_t> pendingPerId_;
    // Formatting elements open, per id, and the ids of which four were ever open or
    // waiting at once: the builder then lets the earliest of identical ones go, which
    // the model cannot follow exactly, so their re-opened copies stay uncertain.
    std::vector<std::uint32_t> openFormatting_;
    std::vector<std::uint8_t> crowded_;
    std::uint32_t serials_ = 0;
    // At most three identical formatting elements wait per marker level, as the
    // builder keeps in its list; the earliest gives way.
    std::unordered_map<std::uint64_t, std::deque<std::uint32_t>> identical_;

    // ---- small helpers ----

    Kind kindOf(std::uint32_t id) const noexcept { return id < kinds_.size() ? kinds_[id] : Kind::other; }

    static bool isWhitespace(std::string_view text) noexcept {
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\f' && c != '\r') return false;
        return true;
    }

    void growIds(std::uint32_t id) {
        if (id >= lastHTML_.size()) {
            lastHTML_.resize(id + 1, none);
            lastForeign_.resize(id + 1, none);
            pendingPerId_.resize(id + 1, 0);
            htmlGroups_.resize(id + 1, none);
            openFormatting_.resize(id + 1, 0);
            crowded_.resize(id + 1, 0);
        }
    }

    std::uint32_t top() const noexcept { return static_cast<std::uint32_t>(stack_.size() - 1); }

    bool topIs(Kind k) const noexcept {
        if (stack_.empty()) return false;
        const Entry& e = stack_.back();
        return !(e.flags & fForeign) && kindOf(e.id) == k;
    }
    bool topIsId(std::uint32_t id) const noexcept {
        return !stack_.empty() && !(stack_.back().flags & fForeign) && stack_.back().id == id;
    }

    bool topIsTableContext() const noexcept {
        if (stack_.empty()) return false;
        const Entry& e = stack_.back();
        if (e.flags & fForeign) return false;
        Kind k = kindOf(e.id);
        return k == Kind::table || k == Kind::tableSection || k == Kind::tableRow || k == Kind::templateTag;
    }

    std::uint32_t last(Group g) const noexcept { return groups_[g].empty() ? none : groups_[g].back(); }
    // Whether the nearest member of `g` lies above `position` (or there is none).
    bool clearAbove(Group g, std::uint32_t position) const noexcept {
        std::uint32_t l = last(g);
        return l == none || l <= position;
    }

    std::uint32_t innermost(std::uint32_t id) const noexcept { return id < lastHTML_.size() ? lastHTML_[id] : none; }

    bool inScope(std::uint32_t id, Group g) const noexcept {
        std::uint32_t q = innermost(id);
        return q != none && clearAbove(g, q);
    }

    bool isUncertain(std::uint32_t position) const noexcept {
        if (groups_[gSpecial].size() && std::binary_search(groups_[gSpecial].begin(), groups_[gSpecial].end(), position))
            return false;
        auto it = std::upper_bound(uncertain_.begin(), uncertain_.end(), std::make_pair(position, none));
        if (it == uncertain_.begin()) return false;
        --it;
        return position >= it->first && position < it->second;
    }

    // The model no longer follows the parser: refuse rather than guess low.
    void lose() { deepest_ = std::numeric_limits<std::size_t>::max() / 2; }

    // Everything from `from` up to the top that is not special becomes uncertain.
    void makeUncertain(std::uint32_t from) {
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

    std::uint32_t groupsFor(std::uint32_t id, bool foreign, bool svg, std::string_view name) const {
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

    void push(std::uint32_t id, std::uint64_t attributes = 0, bool foreign = false, bool svg = false,
              std::string_view name = {}, bool htmlEncoding = false, bool uncertain = false,
              std::uint32_t serial = none, std::uint32_t marker = none) {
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
    void popTop(std::uint32_t target = none) {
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
    void popThrough(std::uint32_t position, bool closesTarget = true) {
        std::uint32_t target = closesTarget ? position : none;
        while (!stack_.empty() && stack_.size() > position) popTop(target);
        while (!stack_.empty() && (stack_.back().flags & fDead)) popTop();
    }

    // The builder takes this element out of the middle of the stack.
    void remove(std::uint32_t position) {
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

    // ---- formatting elements waiting to be re-opened ----

    std::uint64_t identityKey(std::uint32_t id, std::uint64_t attributes, std::uint32_t marker) const {
        return attributes * 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(id) << 20) ^ marker;
    }

    void addPending(const Entry& e) {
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

    void forgetPending(std::size_t index) {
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
    void clearToLastMarker() {
        std::uint32_t cleared = markers_.back();
        markers_.pop_back();
        if (markers_.empty()) markers_.push_back(++markerSerials_);
        while (!pending_.empty() && pending_.back().marker == cleared) {
            forgetPending(pending_.size() - 1);
            pending_.pop_back();
        }
    }

    void removeOnePending(std::uint32_t id, std::uint32_t serial) {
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
    void reconstruct() {
        if (pendingAlive_ == 0) return;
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

    // ---- the builder's compound steps ----

    void closeParagraph() {
        if (inScope(ids().p, gButtonScope)) popThrough(innermost(ids().p));
    }

    void generateImpliedEndTags(std::uint32_t except = none) {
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

    void popAbove(std::uint32_t position) { popThrough(position == none ? 0 : position + 1, false); }

    void resetMode() {
        std::uint32_t a = last(gModeAnchor);
        if (a == none) {
            mode_ = Mode::body;
            return;
        }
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
            mode_ = templateModes_.empty() ? Mode::body : templateModes_.back();
        }
    }

    void endTemplate() {
        if (templates_ == 0) return;
        generateImpliedEndTags();
        popThrough(innermost(ids().templ));
        clearToLastMarker();
        if (!templateModes_.empty()) templateModes_.pop_back();
        resetMode();
    }

    // A formatting element's end tag (or an <a> or <nobr> that closes an open one).
    void closeFormatting(std::uint32_t id) {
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
    void adopt(std::uint32_t q, std::uint32_t id) {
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

    void anyOtherEndTag(std::uint32_t id) {
        std::uint32_t q = innermost(id);
        if (q == none) return;
        if (!clearAbove(gSpecial, q)) return;
        if (isUncertain(q)) {
            std::uint32_t s = last(gSpecial);
            makeUncertain(s == none ? 0 : s + 1);
            return;
        }
        popThrough(q);
    }

    bool inForeignContentFor(const StartTag& tag) const {
        if (stack_.empty()) return false;
        const Entry& e = stack_.back();
        if (!(e.flags & fForeign)) return false;
        if ((e.flags & fMathText) && !tag.mathGlyph) return false;
        if ((e.flags & fAnnotation) && tag.kind == Kind::svg) return false;
        if (e.flags & fIntegration) return false;
        return true;
    }

    static bool breaksOut(const StartTag& tag) {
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

    Effect foreignStart(const StartTag& tag) {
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
    bool foreignEnd(std::uint32_t id) {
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

    // ---- the head ----

    Effect startInHead(const StartTag& tag, bool& handled) {
        std::string_view name = tag.name;
        bool headVoid = name == "base" || name == "basefont" || name == "bgsound" || name == "link" || name == "meta";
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
        if (tag.kind != Kind::templateTag) inHead_ = false;
        handled = false;
        return Effect::normal;
    }

    // True when the end tag was taken in the head.
    bool endInHead(std::uint32_t id) {
        Kind k = kindOf(id);
        if (headNoscript_) {
            if (id == ids().noscript) {
                headNoscript_ = false;
                return true;
            }
            if (k != Kind::br) return true;
            headNoscript_ = false;
        }
        if (k == Kind::body || k == Kind::html || k == Kind::br) {
            inHead_ = false;
            return false;
        }
        return k != Kind::templateTag;
    }

    // ---- start tags by insertion mode ----

    Step startInMode(const StartTag& tag) {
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

    Step startInBody(const StartTag& tag) {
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
            case Kind::tableCell: return Step::done;
            case Kind::frameset: return Step::done;  // counted by the scanner
            case Kind::voidPlain: return Step::done;
            case Kind::headRawText: effect_ = Effect::rawText; return Step::done;
            case Kind::templateTag:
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
                if (q != none && clearAbove(gSpecialNotADP, q)) popThrough(q);
                closeParagraph();
                push(tag.id);
                return Step::done;
            }
            case Kind::definition: {
                std::uint32_t dd = innermost(n.dd), dt = innermost(n.dt);
                std::uint32_t q = dd == none ? dt : dt == none ? dd : std::max(dd, dt);
                if (q != none && clearAbove(gSpecialNotADP, q)) popThrough(q);
                closeParagraph();
                push(tag.id);
                return Step::done;
            }
            case Kind::plaintext:
                closeParagraph();
                push(tag.id);
                effect_ = Effect::plainText;
                return Step::done;
            case Kind::button:
                if (inScope(n.button, gScope)) {
                    generateImpliedEndTags();
                    popThrough(innermost(n.button));
                }
                reconstruct();
                push(tag.id);
                return Step::done;
            case Kind::anchor:
                closeFormattingForStart(tag.id);
                reconstruct();
                push(tag.id, tag.attributes);
                return Step::done;
            case Kind::nobr:
                reconstruct();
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
                mode_ = (mode_ == Mode::table || mode_ == Mode::caption || mode_ == Mode::tableBody ||
                         mode_ == Mode::row || mode_ == Mode::cell)
                            ? Mode::selectInTable
                            : Mode::select;
                return Step::done;
            case Kind::option:
            case Kind::optgroup:
                if (topIsId(n.option)) popTop();
                reconstruct();
                push(tag.id);
                return Step::done;
            case Kind::rubyBase:
                if (inScope(n.ruby, gScope)) generateImpliedEndTags();
                push(tag.id);
                return Step::done;
            case Kind::rubyText:
                if (inScope(n.ruby, gScope)) generateImpliedEndTags(n.rtc);
                push(tag.id);
                return Step::done;
            case Kind::svg:
            case Kind::math:
                reconstruct();
                if (!tag.selfClosing) push(tag.foreignId, 0, true, tag.kind == Kind::svg, tag.name);
                return Step::done;
            case Kind::other:
                reconstruct();
                push(tag.id);
                return Step::done;
        }
        return Step::done;
    }

    void closeFormattingForStart(std::uint32_t id) {
        // An <a> while one is open (after the last marker) first closes it.
        std::uint32_t q = innermost(id);
        bool open = q != none && stack_[q].marker == markers_.back();
        bool waiting = pendingPerId_.size() > id && pendingPerId_[id] > 0;
        if (open || waiting) closeFormatting(id);
    }


    Step startInTable(const StartTag& tag) {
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
            case Kind::tableRow:
            case Kind::tableCell:
                popAbove(last(gTableScope));
                push(n.tbody);
                mode_ = Mode::tableBody;
                return Step::again;
            case Kind::table:
                if (!inScope(n.table, gTableScope)) return Step::done;
                popThrough(innermost(n.table));
                resetMode();
                return Step::again;
            case Kind::form:
                if (templates_ > 0 || formPointer_) return Step::done;
                formPointer_ = true;
                return Step::done;
            default: return startInBody(tag);
        }
    }

    Step startInCaption(const StartTag& tag) {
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

    Step startInColumnGroup(const StartTag& tag) {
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

    Step startInTableBody(const StartTag& tag) {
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

    Step startInRow(const StartTag& tag) {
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

    Step startInCell(const StartTag& tag) {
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

    void closeCell() {
        generateImpliedEndTags();
        popThrough(last(gCell));
        clearToLastMarker();
        mode_ = Mode::row;
    }

    bool selectInSelectScope() const {
        std::uint32_t q = innermost(ids().select);
        if (q == none) return false;
        for (std::uint32_t i = top(); i > q; --i) {
            const Entry& e = stack_[i];
            if (e.flags & fDead) continue;
            if ((e.flags & fForeign) || (e.id != ids().option && e.id != ids().optgroup)) return false;
        }
        return true;
    }

    Step startInSelect(const StartTag& tag) {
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
            case Kind::select:
                if (!selectInSelectScope()) return Step::done;
                popThrough(innermost(n.select));
                resetMode();
                return Step::done;
            case Kind::input:
            case Kind::keygen:
            case Kind::textarea:
                if (!selectInSelectScope()) return Step::done;
                popThrough(innermost(n.select));
                resetMode();
                return Step::again;
            case Kind::templateTag: return startInBody(tag);
            case Kind::headRawText:
                if (tag.name == "script") {
                    effect_ = Effect::rawText;
                }
                return Step::done;
            default: return Step::done;
        }
    }

    Step startInSelectInTable(const StartTag& tag) {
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

    Step startInTemplate(const StartTag& tag) {
        Mode next;
        std::string_view name = tag.name;
        if (name == "base" || name == "basefont" || name == "bgsound" || name == "link" || name == "meta")
            return Step::done;
        switch (tag.kind) {
            case Kind::headRawText:
            case Kind::templateTag: return startInBody(tag);
            case Kind::caption:
            case Kind::colgroup:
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

    // ---- end tags by insertion mode ----

    static bool isTableStructure(Kind k) {
        return k == Kind::body || k == Kind::caption || k == Kind::col || k == Kind::colgroup || k == Kind::html ||
               k == Kind::tableSection || k == Kind::tableCell || k == Kind::tableRow;
    }

    Step endInMode(std::uint32_t id) {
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
                if (id == ids().templ) endTemplate();
                return Step::done;
        }
        return Step::done;
    }

    Step endInTable(std::uint32_t id) {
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

    Step endInCaption(std::uint32_t id) {
        const Ids& n = ids();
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

    Step endInColumnGroup(std::uint32_t id) {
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

    Step endInTableBody(std::uint32_t id) {
        const Ids& n = ids();
        Kind k = kindOf(id);
        if (k == Kind::tableSection) {
            if (!inScope(id, gTableScope)) return Step::done;
            popAbove(last(gTableBodyScope));
            popTop();
            mode_ = Mode::table;
            return Step::done;
        }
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

    Step endInRow(std::uint32_t id) {
        const Ids& n = ids();
        Kind k = kindOf(id);
        if (id == n.tr) {
            if (!inScope(n.tr, gTableScope)) return Step::done;
            popAbove(last(gRowScope));
            popTop();
            mode_ = Mode::tableBody;
            return Step::done;
        }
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

    Step endInCell(std::uint32_t id) {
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
        if (k == Kind::body || k == Kind::caption || k == Kind::col || k == Kind::colgroup || k == Kind::html)
            return Step::done;
        if (id == n.table || k == Kind::tableSection || k == Kind::tableRow) {
            if (!inScope(id, gTableScope)) return Step::done;
            closeCell();
            return Step::again;
        }
        return endInBody(id);
    }

    Step endInSelect(std::uint32_t id) {
        const Ids& n = ids();
        Kind k = kindOf(id);
        if (mode_ == Mode::selectInTable && (k == Kind::caption || id == n.table || k == Kind::tableSection ||
                                             k == Kind::tableRow || k == Kind::tableCell)) {
            if (!inScope(id, gTableScope)) return Step::done;
            popThrough(innermost(n.select));
            resetMode();
            return Step::again;
        }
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
        if (id == n.templ) endTemplate();
        return Step::done;
    }

    Step endInBody(std::uint32_t id) {
        const Ids& n = ids();
        Kind k = kindOf(id);
        switch (k) {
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
                formPointer_ = false;
                std::uint32_t q = innermost(n.form);
                if (!pointer || q == none || !clearAbove(gScope, q)) return Step::done;
                generateImpliedEndTags();
                remove(q);
                return Step::done;
            }
            case Kind::paragraph:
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
                    clearToLastMarker();
                }
                return Step::done;
            case Kind::br: reconstruct(); return Step::done;
            default: anyOtherEndTag(id); return Step::done;
        }
    }
};

bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
using text::isASCIILetter;
constexpr auto lower = text::asciiLower;

class NestingScanner {
public:
    NestingScanner(std::string_view html, std::size_t stopAbove, std::size_t attributesAbove, bool fragment,
                   std::size_t elementsAbove)
        : html_(html),
          stopAbove_(stopAbove),
          attributesAbove_(attributesAbove),
          elementsAbove_(elementsAbove),
          fragment_(fragment) {
        models_.reserve(2);
        kinds_.reserve(knownCount + 16);
        special_.reserve(knownCount + 16);
        for (const KnownName& k : knownNames) {
            kinds_.push_back(k.kind);
            special_.push_back(k.special ? 1 : 0);
        }
    }

    HTMLShape run() {
        std::size_t i = 0;
        const std::size_t n = html_.size();
        while (i < n && !exceeded()) {
            const void* found = std::memchr(html_.data() + i, '<', n - i);
            std::size_t lt = found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) : n;
            if (lt > i) text(i, lt);
            if (lt >= n) break;
            i = lt;
            if (i + 1 >= n) {
                text(i, n);
                break;
            }
            char next = html_[i + 1];
            if (next == '!') i = markupDeclaration(i);
            else if (next == '?') i = skipTo('>', i + 2);
            else if (next == '/') i = endTag(i + 2);
            else if (isASCIILetter(next)) i = startTag(i + 1);
            else {
                text(i, i + 1);
                i += 1;
            }
        }
        HTMLShape shape;
        shape.mostAttributes = mostAttributes_;
        for (const auto& model : models_) {
            shape.deepestNesting = std::max(shape.deepestNesting, model.deepest());
            shape.elements = std::max(shape.elements, model.created());
        }
        // A <frameset> may make the builder drop the body and read nothing but
        // framesets from there on, raw-text and plain-text tags included.
        if (!exceeded() && containsFrameset())
            shape.deepestNesting = std::max(shape.deepestNesting, framesetNesting());
        if (diverged_) shape.deepestNesting = std::max(shape.deepestNesting, stopAbove_ + 1);
        return shape;
    }

private:
    struct Tag {
        std::size_t end = 0;  // just past '>', or npos when the input ends inside the tag
        bool selfClosing = false;
    };

    bool exceeded() const {
        if (mostAttributes_ > attributesAbove_ || diverged_) return true;
        for (const auto& model : models_)
            if (model.deepest() > stopAbove_ || model.created() > elementsAbove_) return true;
        return false;
    }

    // Until the first tag or text, a DOCTYPE may decide whether <table> closes an
    // open paragraph (it does not in quirks mode). When that cannot be told for
    // sure, both outcomes are followed and the deeper one counts.
    void decideModels() {
        if (!models_.empty()) return;
        bool certain = !fragment_ && (doctype_ == Doctype::absent || doctype_ == Doctype::plainHTML);
        if (certain) {
            models_.emplace_back(doctype_ == Doctype::absent, fragment_, kinds_, special_);
        } else {
            models_.emplace_back(true, fragment_, kinds_, special_);
            models_.emplace_back(false, fragment_, kinds_, special_);
        }
    }

    void text(std::size_t begin, std::size_t end) {
        std::string_view t = html_.substr(begin, end - begin);
        if (models_.empty()) {
            bool blank = true;
            for (char c : t)
                if (!isSpace(c)) blank = false;
            if (blank) return;
            decideModels();
        }
        for (auto& model : models_) model.text(t);
    }

    std::size_t skipTo(char c, std::size_t from) const {
        if (from >= html_.size()) return std::string_view::npos;
        const void* found = std::memchr(html_.data() + from, c, html_.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) + 1
                     : std::string_view::npos;
    }

    bool foreignContent() const {
        return !models_.empty() && models_.front().foreignContent();
    }

    std::size_t markupDeclaration(std::size_t at) {
        if (html_.compare(at, 4, "<!--") == 0) return skipComment(at);
        if (foreignContent() && html_.compare(at, 9, "<![CDATA[") == 0) {
            std::size_t close = html_.find("]]>", at + 9);
            if (close > at + 9) text(at + 9, close == std::string_view::npos ? html_.size() : close);
            return close == std::string_view::npos ? close : close + 3;
        }
        std::size_t end = skipTo('>', at + 2);
        if (models_.empty() && doctype_ == Doctype::absent) readDoctype(at + 2, end);
        return end;
    }

    // "<!DOCTYPE html>" alone is certain to leave quirks mode; any other DOCTYPE
    // may or may not, by its public and system identifiers.
    void readDoctype(std::size_t from, std::size_t end) {
        std::string_view d = html_.substr(from, (end == std::string_view::npos ? html_.size() : end - 1) - from);
        static constexpr std::string_view keyword = "doctype";
        if (d.size() < keyword.size()) return;
        for (std::size_t k = 0; k < keyword.size(); ++k)
            if (lower(d[k]) != keyword[k]) return;
        std::string_view rest = d.substr(keyword.size());
        while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
        bool plain = rest.size() == 4 && lower(rest[0]) == 'h' && lower(rest[1]) == 't' && lower(rest[2]) == 'm' &&
                     lower(rest[3]) == 'l' && end != std::string_view::npos;
        doctype_ = plain ? Doctype::plainHTML : Doctype::other;
    }

    // Reads a tag name starting at `from` into name_, lower-cased.
    std::size_t readName(std::size_t from) {
        name_.clear();
        std::size_t i = from;
        while (i < html_.size()) {
            char c = html_[i];
            if (isSpace(c) || c == '/' || c == '>') break;
            name_.push_back(lower(c));
            ++i;
        }
        return i;
    }

    // Follows the tokenizer's attribute states far enough to find the tag's end and
    // whether it was self-closed ('/' inside an unquoted value does not count), and
    // to note the few attributes the tree builder looks at.
    // With `details`, also hashes the attribute text and notes the attributes the
    // builder looks at (formatting elements and annotation-xml need them).
    Tag readAttributes(std::size_t i, bool details = false) {
        enum State { beforeName, name, afterName, beforeValue, unquoted, afterQuoted, selfClosing };
        State state = beforeName;
        const std::size_t n = html_.size();
        std::size_t attributes = 0;
        std::size_t nameStart = i, valueStart = i;
        hash_ = 1469598103934665603ull;
        fontBreaksOut_ = false;
        htmlEncoding_ = false;
        lastName_ = {};
        auto endName = [&](std::size_t at) {
            if (!details) return;
            lastName_ = html_.substr(nameStart, at - nameStart);
            if (eq(lastName_, "color") || eq(lastName_, "face") || eq(lastName_, "size")) fontBreaksOut_ = true;
        };
        auto value = [&](std::size_t b, std::size_t e) {
            if (!details || !eq(lastName_, "encoding")) return;
            std::string_view v = html_.substr(b, e - b);
            if (eq(v, "text/html") || eq(v, "application/xhtml+xml")) htmlEncoding_ = true;
        };
        const std::size_t start = i;
        while (i < n) {
            State before = state;
            char c = html_[i];
            switch (state) {
                case beforeName:
                case afterName:
                case afterQuoted:
                    if (isSpace(c)) state = state == afterQuoted ? beforeName : state;
                    else if (c == '/') state = selfClosing;
                    else if (c == '>') return finish(start, i, false, details);
                    else if (c == '=' && state == afterName) state = beforeValue;
                    else state = name;
                    break;
                case name:
                    if (isSpace(c)) state = afterName, endName(i);
                    else if (c == '/') state = selfClosing, endName(i);
                    else if (c == '=') state = beforeValue, endName(i);
                    else if (c == '>') {
                        endName(i);
                        return finish(start, i, false, details);
                    }
                    break;
                case beforeValue:
                    if (c == '"' || c == '\'') {
                        std::size_t close = skipTo(c, i + 1);
                        if (close == std::string_view::npos) return {close, false};
                        value(i + 1, close - 1);
                        i = close;
                        state = afterQuoted;
                        continue;
                    }
                    if (c == '>') return finish(start, i, false, details);
                    if (!isSpace(c)) state = unquoted, valueStart = i;
                    break;
                case unquoted:
                    if (isSpace(c)) state = beforeName, value(valueStart, i);
                    else if (c == '>') {
                        value(valueStart, i);
                        return finish(start, i, false, details);
                    }
                    break;
                case selfClosing:
                    if (c == '>') return finish(start, i, true, details);
                    state = beforeName;
                    continue;  // reconsume
            }
            if (state == name && before != name) {
                nameStart = i;
                if (++attributes > mostAttributes_) {
                    mostAttributes_ = attributes;
                    if (attributes > attributesAbove_) return {std::string_view::npos, false};
                }
            }
            ++i;
        }
        return {std::string_view::npos, false};
    }

    Tag finish(std::size_t start, std::size_t close, bool selfClosing, bool details) {
        if (details)
            for (std::size_t k = start; k < close; ++k)
                hash_ = (hash_ ^ static_cast<unsigned char>(html_[k])) * 1099511628211ull;
        return {close + 1, selfClosing};
    }

    static bool eq(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (lower(a[k]) != b[k]) return false;
        return true;
    }

    std::uint32_t idOf(std::string_view name) {
        // Pages use a few dozen names over and over; remember recent ones by slot.
        std::size_t slot = name.empty() ? 0
                                        : (name.size() * 31u + static_cast<unsigned char>(name.front()) * 7u +
                                           static_cast<unsigned char>(name.back())) % cacheSize;
        CacheEntry& cached = cache_[slot];
        if (cached.id != none && cached.name == name) return cached.id;
        std::uint32_t id = lookUp(name);
        cached.name.assign(name);
        cached.id = id;
        return id;
    }

    std::uint32_t lookUp(std::string_view name) {
        if (auto it = knownIds().find(name); it != knownIds().end()) return it->second;
        if (auto it = others_.find(name); it != others_.end()) return it->second;
        auto id = static_cast<std::uint32_t>(kinds_.size());
        others_.emplace(std::string(name), id);
        kinds_.push_back(Kind::other);
        special_.push_back(0);
        bool unknown = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) == GUMBO_TAG_UNKNOWN;
        htmlIds_.resize(kinds_.size(), none);
        htmlIds_[id] = unknown ? unknownId() : id;
        return id;
    }

    // Gumbo tells HTML elements apart by its tag codes, and every name it does not
    // know shares one: </x-a> closes an open <x-b>.
    std::uint32_t htmlIdOf(std::uint32_t id) const { return id < htmlIds_.size() && htmlIds_[id] != none ? htmlIds_[id] : id; }

    std::uint32_t unknownId() {
        if (unknown_ == none) {
            unknown_ = static_cast<std::uint32_t>(kinds_.size());
            kinds_.push_back(Kind::other);
            special_.push_back(0);
        }
        return unknown_;
    }

    std::size_t startTag(std::size_t from) {
        std::size_t i = readName(from);
        StartTag t;
        t.foreignId = idOf(name_);
        t.id = htmlIdOf(t.foreignId);
        t.kind = kinds_[t.id];
        bool details = t.kind == Kind::formatting || t.kind == Kind::anchor || t.kind == Kind::nobr ||
                       name_ == "annotation-xml";
        Tag tag = readAttributes(i, details);
        if (tag.end == std::string_view::npos) return tag.end;
        decideModels();
        t.selfClosing = tag.selfClosing;
        t.fontBreaksOut = fontBreaksOut_;
        t.htmlEncoding = htmlEncoding_;
        t.mathGlyph = name_ == "mglyph" || name_ == "malignmark";
        t.attributes = hash_;
        t.name = name_;
        Effect effect = Effect::normal;
        bool first = true;
        for (auto& model : models_) {
            Effect e = model.startTag(t);
            if (first) effect = e;
            else if (e != effect) diverged_ = true;
            first = false;
        }
        if (effect == Effect::plainText) return std::string_view::npos;
        if (effect == Effect::rawText) return skipRawText(tag.end);
        return tag.end;
    }

    bool containsFrameset() const {
        static constexpr std::string_view word = "frameset";
        for (std::size_t at = html_.find('<'); at != std::string_view::npos; at = html_.find('<', at + 1)) {
            std::size_t k = at + 1 + (at + 1 < html_.size() && html_[at + 1] == '/');
            if (k + word.size() > html_.size()) return false;
            if (eq(html_.substr(k, word.size()), word)) return true;
        }
        return false;
    }

    // The nesting of framesets alone, as the builder reads the body once a frameset
    // has taken it: every other tag is ignored, only <noframes> holds raw text.
    std::size_t framesetNesting() {
        std::size_t depth = 0, deepest = 0;
        std::size_t i = 0;
        const std::size_t n = html_.size();
        while (i < n && deepest <= stopAbove_) {
            std::size_t lt = html_.find('<', i);
            if (lt == std::string_view::npos || lt + 1 >= n) break;
            char next = html_[lt + 1];
            if (next == '!') {
                i = html_.compare(lt, 4, "<!--") == 0 ? skipComment(lt) : skipTo('>', lt + 2);
            } else if (next == '?') {
                i = skipTo('>', lt + 2);
            } else if (next == '/' || isASCIILetter(next)) {
                bool end = next == '/';
                std::size_t from = lt + 1 + end;
                if (from >= n || !isASCIILetter(html_[from])) {
                    i = end ? skipTo('>', from) : lt + 1;
                    continue;
                }
                Tag tag = readAttributes(readName(from));
                i = tag.end;
                if (i == std::string_view::npos) break;
                if (name_ == "frameset") {
                    if (!end) deepest = std::max(deepest, ++depth);
                    else if (depth > 0) --depth;
                } else if (name_ == "noframes" && !end) {
                    i = skipRawText(i);
                }
            } else {
                i = lt + 1;
            }
        }
        return deepest;
    }

    std::size_t skipComment(std::size_t at) const {
        std::size_t from = at + 4;
        if (from < html_.size() && html_[from] == '>') return from + 1;
        if (html_.compare(from, 2, "->") == 0) return from + 2;
        std::size_t close = html_.find("-->", from);
        std::size_t bang = html_.find("--!>", from);
        if (close == std::string_view::npos && bang == std::string_view::npos) return std::string_view::npos;
        if (bang < close) return bang + 4;
        return close + 3;
    }

    // Skips to just past the end tag that closes the raw-text element name_.
    std::size_t skipRawText(std::size_t from) const {
        const std::size_t n = html_.size();
        std::size_t i = from;
        while (i < n) {
            std::size_t lt = html_.find("</", i);
            if (lt == std::string_view::npos) return lt;
            std::size_t k = lt + 2;
            std::size_t m = 0;
            while (m < name_.size() && k + m < n && lower(html_[k + m]) == name_[m]) ++m;
            if (m == name_.size() && k + m < n) {
                char after = html_[k + m];
                if (isSpace(after) || after == '/' || after == '>') return skipTo('>', k + m);
            }
            i = lt + 2;
        }
        return std::string_view::npos;
    }

    std::size_t endTag(std::size_t from) {
        if (from >= html_.size()) {
            text(from - 2, html_.size());
            return std::string_view::npos;
        }
        if (!isASCIILetter(html_[from])) return skipTo('>', from);
        std::size_t i = readName(from);
        Tag tag = readAttributes(i);
        if (tag.end == std::string_view::npos) return tag.end;
        decideModels();
        std::uint32_t foreignId = idOf(name_);
        std::uint32_t id = htmlIdOf(foreignId);
        for (auto& model : models_) model.endTag(id, foreignId);
        return tag.end;
    }

    enum class Doctype { absent, plainHTML, other };

    std::string_view html_;
    std::size_t stopAbove_;
    std::size_t attributesAbove_;
    std::size_t elementsAbove_;
    bool fragment_;
    bool diverged_ = false;
    Doctype doctype_ = Doctype::absent;
    std::size_t mostAttributes_ = 0;
    std::string name_;
    std::string_view lastName_;
    std::uint64_t hash_ = 0;
    bool fontBreaksOut_ = false;
    bool htmlEncoding_ = false;
    std::vector<Kind> kinds_;
    std::vector<std::uint8_t> special_;
    NameMap others_;
    static constexpr std::size_t cacheSize = 128;
    struct CacheEntry {
        std::string name;
        std::uint32_t id = none;
    };
    CacheEntry cache_[cacheSize];
    std::vector<std::uint32_t> htmlIds_;
    std::uint32_t unknown_ = none;
    std::vector<TreeModel> models_;
};

}  // namespace

std::size_t estimateHTMLNesting(std::string_view html, std::size_t stopAbove) {
    return NestingScanner(html, stopAbove, static_cast<std::size_t>(-2), false, static_cast<std::size_t>(-2))
        .run()
        .deepestNesting;
}

HTMLShape scanHTMLShape(std::string_view html, std::size_t maximumNesting, std::size_t maximumAttributes,
                        bool bodyFragment, std::size_t maximumElements) {
    return NestingScanner(html, maximumNesting, maximumAttributes, bodyFragment, maximumElements).run();
}

}  // namespace karvel
