#pragma once

// Internal to the nesting pre-scan (HTMLNestingScan.cpp and the HTMLTreeModel,
// HTMLOpenElements, HTMLFormattingElements, HTMLBodyMode, HTMLTableModes,
// HTMLSelectModes and HTMLForeignContent sources); not part of the html library's
// interface.
//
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

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace karvel::nesting {

inline constexpr std::uint32_t none = 0xFFFFFFFFu;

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

/// The element names the builder's rules know, by id (HTMLElementKinds.cpp).
extern const KnownName knownNames[];
extern const std::uint32_t knownCount;

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using NameMap = std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>>;

/// The ids of the known names, by name.
const NameMap& knownIds();
std::uint32_t known(std::string_view name);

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
inline const Ids& ids() {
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

/// The tree builder as the pre-scan follows it, fed one token at a time.
class TreeModel {
public:
    TreeModel(bool quirks, bool fragment, const std::vector<Kind>& kinds, const std::vector<std::uint8_t>& special)
        : quirks_(quirks), fragment_(fragment), kinds_(kinds), special_(special) {}

    std::size_t deepest() const noexcept { return deepest_; }
    std::size_t created() const noexcept { return created_; }

    // Whether the next token is read as foreign content (CDATA sections, no raw text).
    bool foreignContent() const noexcept { return !stack_.empty() && (stack_.back().flags & fForeign); }

    // The tokens, as the insertion modes take them (HTMLTreeModel.cpp).
    Effect startTag(const StartTag& tag);
    void endTag(std::uint32_t id, std::uint32_t foreignId);
    void text(std::string_view text);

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

    // ---- small helpers, asked on every tag ----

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

    bool inForeignContentFor(const StartTag& tag) const {
        if (stack_.empty()) return false;
        const Entry& e = stack_.back();
        if (!(e.flags & fForeign)) return false;
        if ((e.flags & fMathText) && !tag.mathGlyph) return false;
        if ((e.flags & fAnnotation) && tag.kind == Kind::svg) return false;
        if (e.flags & fIntegration) return false;
        return true;
    }

    // Re-opens the waiting formatting elements; most tags find none waiting.
    void reconstruct() {
        if (pendingAlive_ == 0) return;
        reopenPending();
    }

    // ---- the stack of open elements (HTMLOpenElements.h, .cpp) ----

    void makeUncertain(std::uint32_t from);
    std::uint32_t groupsFor(std::uint32_t id, bool foreign, bool svg, std::string_view name) const;
    void push(std::uint32_t id, std::uint64_t attributes = 0, bool foreign = false, bool svg = false,
              std::string_view name = {}, bool htmlEncoding = false, bool uncertain = false,
              std::uint32_t serial = none, std::uint32_t marker = none);
    void popTop(std::uint32_t target = none);
    void popThrough(std::uint32_t position, bool closesTarget = true);
    void popAbove(std::uint32_t position);
    void remove(std::uint32_t position);
    void closeParagraph();
    void generateImpliedEndTags(std::uint32_t except = none);

    // ---- the list of formatting elements (HTMLFormattingElements.cpp) ----

    std::uint64_t identityKey(std::uint32_t id, std::uint64_t attributes, std::uint32_t marker) const;
    void addPending(const Entry& e);
    void forgetPending(std::size_t index);
    void clearToLastMarker();
    void removeOnePending(std::uint32_t id, std::uint32_t serial);
    void reopenPending();
    void closeFormatting(std::uint32_t id);
    void adopt(std::uint32_t q, std::uint32_t id);
    void closeFormattingForStart(std::uint32_t id);

    // ---- insertion modes: dispatch, reset, the head, template contents (HTMLTreeModel.cpp) ----

    Step startInMode(const StartTag& tag);
    Step endInMode(std::uint32_t id);
    void resetMode();
    Effect startInHead(const StartTag& tag, bool& handled);
    bool endInHead(std::uint32_t id);
    Step startInTemplate(const StartTag& tag);
    void endTemplate();

    // ---- in body (HTMLBodyMode.cpp) ----

    Step startInBody(const StartTag& tag);
    Step endInBody(std::uint32_t id);
    void anyOtherEndTag(std::uint32_t id);

    // ---- in table, caption, column group, table body, row and cell (HTMLTableModes.cpp) ----

    Step startInTable(const StartTag& tag);
    Step startInCaption(const StartTag& tag);
    Step startInColumnGroup(const StartTag& tag);
    Step startInTableBody(const StartTag& tag);
    Step startInRow(const StartTag& tag);
    Step startInCell(const StartTag& tag);
    void closeCell();
    static bool isTableStructure(Kind k);
    Step endInTable(std::uint32_t id);
    Step endInCaption(std::uint32_t id);
    Step endInColumnGroup(std::uint32_t id);
    Step endInTableBody(std::uint32_t id);
    Step endInRow(std::uint32_t id);
    Step endInCell(std::uint32_t id);

    // ---- in select and in select in table (HTMLSelectModes.cpp) ----

    bool selectInSelectScope() const;
    Step startInSelect(const StartTag& tag);
    Step startInSelectInTable(const StartTag& tag);
    Step endInSelect(std::uint32_t id);

    // ---- foreign content (HTMLForeignContent.cpp) ----

    static bool breaksOut(const StartTag& tag);
    Effect foreignStart(const StartTag& tag);
    bool foreignEnd(std::uint32_t id);
};

}  // namespace karvel::nesting
