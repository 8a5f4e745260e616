// The pre-scan's reading of the markup: a tokenizer that follows the HTML
// tokenizer only as far as tree building needs (tag names, where a tag ends and
// whether it closes itself, comments, DOCTYPE, raw and plain text, CDATA in
// foreign content) and feeds each token to the model of the tree builder
// (HTMLTreeModel.h), twice when the DOCTYPE leaves quirks mode undecided. Framesets
// are counted apart, as the builder reads the page differently once one takes it.

#include "html/HTMLNestingScan.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "html/HTMLTreeModel.h"
#include "platform/Text.h"

namespace karvel {

namespace {

using namespace nesting;

bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
using text::isASCIILetter;
constexpr auto lower = text::asciiLower;

// Scans the markup once per instance. run() walks it token by token and keeps one or two
// TreeModels in step, stopping as soon as any limit given to the constructor is crossed. kinds_
// and special_ start as copies of the known table and grow as unlisted names appear, so every id
// stays a valid index into both.
class NestingScanner {
public:
    // Each of stopAbove, attributesAbove and elementsAbove is a limit. Crossing one makes
    // exceeded() true and ends the scan, so the figures returned are then only known to lie above
    // the limit, not exact.
    NestingScanner(std::string_view html, std::size_t stopAbove, std::size_t attributesAbove, bool fragment,
                   std::size_t elementsAbove)
        : html_(html),
          stopAbove_(stopAbove),
          attributesAbove_(attributesAbove),
          elementsAbove_(elementsAbove),
          fragment_(fragment) {
        // At most two models exist, one per quirks outcome chosen in decideModels().
        models_.reserve(2);
        kinds_.reserve(knownCount + 16);
        special_.reserve(knownCount + 16);
        // The first knownCount ids equal the table's indices, matching what knownIds() returns.
        for (std::uint32_t i = 0; i < knownCount; ++i) {
            kinds_.push_back(knownNames[i].kind);
            special_.push_back(knownNames[i].special ? 1 : 0);
        }
    }

    // Each reader returns the index just past what it consumed, or npos when the input ends inside
    // it. npos is larger than n, so the loop then stops.
    HTMLShape run() {
        std::size_t i = 0;
        const std::size_t n = html_.size();
        while (i < n && !exceeded()) {
            const void* found = std::memchr(html_.data() + i, '<', n - i);
            std::size_t lt = found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) : n;
            if (lt > i) text(i, lt);
            if (lt >= n) break;
            i = lt;
            // A '<' as the very last byte is plain text.
            if (i + 1 >= n) {
                text(i, n);
                break;
            }
            char next = html_[i + 1];
            // A '<?' is read as a bogus comment that runs to the next '>'.
            if (next == '!') i = markupDeclaration(i);
            else if (next == '?') i = skipTo('>', i + 2);
            else if (next == '/') i = endTag(i + 2);
            else if (isASCIILetter(next)) i = startTag(i + 1);
            else {
                text(i, i + 1);
                i += 1;
            }
        }
        // The larger figure of the two models counts, since either could be the builder's reading.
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
        // Once the models answered a start tag differently, the markup after it cannot be read one
        // way for both. The depth is then forced past stopAbove_.
        if (diverged_) shape.deepestNesting = std::max(shape.deepestNesting, stopAbove_ + 1);
        return shape;
    }

private:
    struct Tag {
        std::size_t end = 0;  // just past '>', or npos when the input ends inside the tag
        bool selfClosing = false;
    };

    // run() checks this before each token. An attribute count over its limit, diverged models, or
    // any model over the depth or element limit all end the scan.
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
        // Models are built on the first tag or non-blank text, so a DOCTYPE read before that can
        // still choose the first constructor argument. Later calls do nothing.
        if (!models_.empty()) return;
        // Neither a fragment nor a DOCTYPE other than exactly "html" is certain, and both then get
        // a model each. With no DOCTYPE, the single model's first argument is true.
        bool certain = !fragment_ && (doctype_ == Doctype::absent || doctype_ == Doctype::plainHTML);
        if (certain) {
            models_.emplace_back(doctype_ == Doctype::absent, fragment_, kinds_, special_);
        } else {
            models_.emplace_back(true, fragment_, kinds_, special_);
            models_.emplace_back(false, fragment_, kinds_, special_);
        }
    }

    // Whitespace-only text before any tag is dropped without creating the models, so a DOCTYPE
    // that follows blank lines still counts.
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

    // Returns the index just past the next c, or npos when there is none or from is past the end.
    // For example, skipTo('>', 0) on "a>b" gives 2.
    std::size_t skipTo(char c, std::size_t from) const {
        if (from >= html_.size()) return std::string_view::npos;
        const void* found = std::memchr(html_.data() + from, c, html_.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) + 1
                     : std::string_view::npos;
    }

    // Only the first model is asked. Both models see the same tags, and a difference in what they
    // return already stops the scan.
    bool foreignContent() const {
        return !models_.empty() && models_.front().foreignContent();
    }

    std::size_t markupDeclaration(std::size_t at) {
        if (html_.compare(at, 4, "<!--") == 0) return skipComment(at);
        // Outside foreign content, "<![CDATA[" falls through to the bogus-comment path below.
        if (foreignContent() && html_.compare(at, 9, "<![CDATA[") == 0) {
            std::size_t close = html_.find("]]>", at + 9);
            // An empty section sends no text. An unclosed one sends the rest of the input as text
            // and returns npos.
            if (close > at + 9) text(at + 9, close == std::string_view::npos ? html_.size() : close);
            return close == std::string_view::npos ? close : close + 3;
        }
        std::size_t end = skipTo('>', at + 2);
        // Only a declaration seen before the models exist, and only the first one read as a
        // DOCTYPE, can set doctype_.
        if (models_.empty() && doctype_ == Doctype::absent) readDoctype(at + 2, end);
        return end;
    }

    // "<!DOCTYPE html>" alone is certain to leave quirks mode; any other DOCTYPE
    // may or may not, by its public and system identifiers.
    void readDoctype(std::size_t from, std::size_t end) {
        // d is the text after "<!", up to but not including '>', or up to the end when the
        // declaration is unclosed.
        std::string_view d = html_.substr(from, (end == std::string_view::npos ? html_.size() : end - 1) - from);
        static constexpr std::string_view keyword = "doctype";
        if (d.size() < keyword.size()) return;
        for (std::size_t k = 0; k < keyword.size(); ++k)
            if (lower(d[k]) != keyword[k]) return;
        std::string_view rest = d.substr(keyword.size());
        while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
        while (!rest.empty() && isSpace(rest.back())) rest.remove_suffix(1);
        // Plain only when exactly "html", in any case, follows the keyword and a '>' closed the
        // declaration. For example, a DOCTYPE carrying a SYSTEM identifier counts as other.
        bool plain = rest.size() == 4 && lower(rest[0]) == 'h' && lower(rest[1]) == 't' && lower(rest[2]) == 'm' &&
                     lower(rest[3]) == 'l' && end != std::string_view::npos;
        doctype_ = plain ? Doctype::plainHTML : Doctype::other;
    }

    // Reads a tag name starting at `from` into name_, lower-cased.
    std::size_t readName(std::size_t from) {
        // Stops at whitespace, '/' or '>' and returns that byte's index, or the end of input.
        // Other bytes are kept, so "<x-a>" gives "x-a".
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
        // Quoted values are jumped over with skipTo, so a '>' inside quotes never ends the tag.
        // beforeName, afterName and afterQuoted share one branch.
        enum State { beforeName, name, afterName, beforeValue, unquoted, afterQuoted, selfClosing };
        State state = beforeName;
        const std::size_t n = html_.size();
        std::size_t attributes = 0;
        std::size_t nameStart = i, valueStart = i;
        // The hash starts from this fixed seed. finish() folds in each byte of the attribute text,
        // by xor and then multiply, when details is set.
        hash_ = 1469598103934665603ull;
        fontBreaksOut_ = false;
        htmlEncoding_ = false;
        lastName_ = {};
        // Runs only with details. color, face or size sets fontBreaksOut_ on any tag read with
        // details; startTag passes it on for every tag.
        auto endName = [&](std::size_t at) {
            if (!details) return;
            lastName_ = html_.substr(nameStart, at - nameStart);
            if (eq(lastName_, "color") || eq(lastName_, "face") || eq(lastName_, "size")) fontBreaksOut_ = true;
        };
        // Only the value of an attribute named encoding is examined. text/html or
        // application/xhtml+xml in any case sets htmlEncoding_.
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
                    // Whitespace after a quoted value goes back to beforeName. In the other two
                    // states, whitespace keeps the state.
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
                        // An unclosed quote means the tag runs to the end of input.
                        if (close == std::string_view::npos) return {close, false};
                        value(i + 1, close - 1);
                        // Jumps past the closing quote without the ++i below, so the next byte is
                        // read in afterQuoted.
                        i = close;
                        state = afterQuoted;
                        continue;
                    }
                    if (c == '>') return finish(start, i, false, details);
                    // Whitespace before an unquoted value is skipped.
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
                    // A '/' not followed by '>' is dropped and the byte is read again as
                    // beforeName. So "<a / b>" is not self-closing and has attribute b.
                    state = beforeName;
                    continue;  // reconsume
            }
            // Every entry into the name state counts one attribute, duplicates included, whether
            // or not details is set. Passing attributesAbove returns npos, and exceeded() then
            // ends the scan.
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

    // Hashes from just after the tag name to just before '>', and returns the index past '>'.
    Tag finish(std::size_t start, std::size_t close, bool selfClosing, bool details) {
        if (details)
            for (std::size_t k = start; k < close; ++k)
                hash_ = (hash_ ^ static_cast<unsigned char>(html_[k])) * 1099511628211ull;
        return {close + 1, selfClosing};
    }

    // Only a is lower-cased, so b must already be lower case.
    static bool eq(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (std::size_t k = 0; k < a.size(); ++k)
            if (lower(a[k]) != b[k]) return false;
        return true;
    }

    // For "div", the slot is (3*31 + 100*7 + 118) % 128 = 15. A hit requires an equal name, so a
    // collision only costs a lookUp and overwrites the slot.
    std::uint32_t idOf(std::string_view name) {
        // Pages use a few dozen names over and over; remember recent ones by slot.
        std::size_t slot = name.empty() ? 0
                                        : (name.size() * 31u + static_cast<unsigned char>(name.front()) * 7u +
                                           static_cast<unsigned char>(name.back())) % cacheSize;
        CacheEntry& cached = cache_[slot];
        // An id of none marks a slot never filled.
        if (cached.id != none && cached.name == name) return cached.id;
        std::uint32_t id = lookUp(name);
        cached.name.assign(name);
        cached.id = id;
        return id;
    }

    // Listed names keep their table index. An unlisted name gets the next free id, with kind other
    // and not special, and others_ makes the same name map to the same id every time.
    std::uint32_t lookUp(std::string_view name) {
        if (auto it = knownIds().find(name); it != knownIds().end()) return it->second;
        if (auto it = others_.find(name); it != others_.end()) return it->second;
        auto id = static_cast<std::uint32_t>(kinds_.size());
        others_.emplace(std::string(name), id);
        kinds_.push_back(Kind::other);
        special_.push_back(0);
        // Names Gumbo does not know share unknownId() for HTML end-tag matching. Unlisted names
        // Gumbo knows keep their own id.
        bool unknown = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size())) == GUMBO_TAG_UNKNOWN;
        // New slots are filled with none, which htmlIdOf reads as "same id". Listed names never
        // get an entry.
        htmlIds_.resize(kinds_.size(), none);
        htmlIds_[id] = unknown ? unknownId() : id;
        return id;
    }

    // Gumbo tells HTML elements apart by its tag codes, and every name it does not
    // know shares one: </x-a> closes an open <x-b>.
    std::uint32_t htmlIdOf(std::uint32_t id) const { return id < htmlIds_.size() && htmlIds_[id] != none ? htmlIds_[id] : id; }

    // Allocated once, on first need, as one more id of kind other that has no name in others_. It
    // may lie beyond htmlIds_, and htmlIdOf then returns it unchanged.
    std::uint32_t unknownId() {
        if (unknown_ == none) {
            unknown_ = static_cast<std::uint32_t>(kinds_.size());
            kinds_.push_back(Kind::other);
            special_.push_back(0);
        }
        return unknown_;
    }

    // foreignId is the exact name's id, used where foreign elements nest by name. id is the HTML
    // matching id, so its kind for an unknown custom name is the shared id's kind, other.
    std::size_t startTag(std::size_t from) {
        std::size_t i = readName(from);
        StartTag t;
        t.foreignId = idOf(name_);
        t.id = htmlIdOf(t.foreignId);
        t.kind = kinds_[t.id];
        // Details are collected only where the models read them: the identity hash and font's
        // break-out attributes for formatting, <a> and <nobr>, and the encoding on annotation-xml.
        bool details = t.kind == Kind::formatting || t.kind == Kind::anchor || t.kind == Kind::nobr ||
                       name_ == "annotation-xml";
        Tag tag = readAttributes(i, details);
        // A tag cut off by the end of input never reaches the models.
        if (tag.end == std::string_view::npos) return tag.end;
        decideModels();
        t.selfClosing = tag.selfClosing;
        t.fontBreaksOut = fontBreaksOut_;
        t.htmlEncoding = htmlEncoding_;
        t.mathGlyph = name_ == "mglyph" || name_ == "malignmark";
        t.attributes = hash_;
        t.name = name_;
        // The first model's effect drives tokenizing. A later model whose effect differs sets
        // diverged_, which ends the scan.
        Effect effect = Effect::normal;
        bool first = true;
        for (auto& model : models_) {
            Effect e = model.startTag(t);
            if (first) effect = e;
            else if (e != effect) diverged_ = true;
            first = false;
        }
        // plainText makes everything after the tag text, so scanning ends. rawText skips to the
        // end tag named name_.
        if (effect == Effect::plainText) return std::string_view::npos;
        if (effect == Effect::rawText) return skipRawText(tag.end);
        return tag.end;
    }

    // Matches "<frameset" or "</frameset" as a prefix anywhere, comments and raw text included, so
    // "<framesets" matches too.
    bool containsFrameset() const {
        static constexpr std::string_view word = "frameset";
        for (std::size_t at = html_.find('<'); at != std::string_view::npos; at = html_.find('<', at + 1)) {
            std::size_t k = at + 1 + (at + 1 < html_.size() && html_[at + 1] == '/');
            // Once fewer bytes remain than the word needs, no later '<' can match either.
            if (k + word.size() > html_.size()) return false;
            if (eq(html_.substr(k, word.size()), word)) return true;
        }
        return false;
    }

    // The nesting of framesets alone, as the builder reads the body once a frameset
    // has taken it: every other tag is ignored, only <noframes> holds raw text.
    std::size_t framesetNesting() {
        // Each frameset start, self-closed or not, raises depth, and each end lowers it unless it
        // is already zero. The loop stops once deepest passes stopAbove_.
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
                // Only an end tag can fail here. A "</" not followed by a letter is skipped to the
                // next '>'.
                if (from >= n || !isASCIILetter(html_[from])) {
                    i = end ? skipTo('>', from) : lt + 1;
                    continue;
                }
                // Without details, but attribute counting still updates mostAttributes_ and can
                // return npos.
                Tag tag = readAttributes(readName(from));
                i = tag.end;
                if (i == std::string_view::npos) break;
                if (name_ == "frameset") {
                    if (!end) deepest = std::max(deepest, ++depth);
                    else if (depth > 0) --depth;
                } else if (name_ == "noframes" && !end) {
                    // Content of <noframes> is raw text up to its end tag, and name_ still holds
                    // "noframes" for skipRawText.
                    i = skipRawText(i);
                }
            } else {
                i = lt + 1;
            }
        }
        return deepest;
    }

    // "<!-->" and "<!--->" end at once. Otherwise the earlier of "-->" and "--!>" ends the
    // comment, and npos comes back when neither appears.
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
        // Looks for "</" followed by name_ in any case and then whitespace, '/' or '>', and
        // returns the index past the next '>'. For script, "</scripts>" does not end it, but
        // "</SCRIPT >" does.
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

    // A "</" at the very end is text, and a "</" before a non-letter is skipped to '>'. Attributes
    // are read only to find where the tag ends.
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
        // id drives HTML end-tag matching, and foreignId matches open foreign elements by exact
        // name.
        for (auto& model : models_) model.endTag(id, foreignId);
        return tag.end;
    }

    // absent means no DOCTYPE was read before the models were built. plainHTML means exactly
    // "html", and other covers any other DOCTYPE.
    enum class Doctype { absent, plainHTML, other };

    std::string_view html_;
    std::size_t stopAbove_;
    std::size_t attributesAbove_;
    std::size_t elementsAbove_;
    bool fragment_;
    bool diverged_ = false;
    Doctype doctype_ = Doctype::absent;
    std::size_t mostAttributes_ = 0;
    // The last tag name read, lower-cased. skipRawText and the frameset count read it after
    // readName.
    std::string name_;
    // A view into html_ of the current attribute name, set only when details is on.
    std::string_view lastName_;
    std::uint64_t hash_ = 0;
    bool fontBreaksOut_ = false;
    bool htmlEncoding_ = false;
    std::vector<Kind> kinds_;
    std::vector<std::uint8_t> special_;
    // Unlisted names with the ids lookUp gave them.
    NameMap others_;
    static constexpr std::size_t cacheSize = 128;
    struct CacheEntry {
        std::string name;
        std::uint32_t id = none;
    };
    CacheEntry cache_[cacheSize];
    // Indexed by id. An entry of none, or a missing one, means the id matches end tags as itself.
    std::vector<std::uint32_t> htmlIds_;
    std::uint32_t unknown_ = none;
    std::vector<TreeModel> models_;
};

}  // namespace

// Only the depth limit applies. The other two limits are the largest size_t but one, so attribute
// and element counts never stop the scan.
std::size_t estimateHTMLNesting(std::string_view html, std::size_t stopAbove) {
    return NestingScanner(html, stopAbove, static_cast<std::size_t>(-2), false, static_cast<std::size_t>(-2))
        .run()
        .deepestNesting;
}

// Passes the caller's limits straight through, with bodyFragment choosing the fragment reading.
HTMLShape scanHTMLShape(std::string_view html, std::size_t maximumNesting, std::size_t maximumAttributes,
                        bool bodyFragment, std::size_t maximumElements) {
    return NestingScanner(html, maximumNesting, maximumAttributes, bodyFragment, maximumElements).run();
}

}  // namespace karvel
