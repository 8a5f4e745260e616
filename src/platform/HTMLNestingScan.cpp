/*
 * Estimates how deeply an HTML document nests and the most attributes any one tag carries, in one
 * forward pass that follows the tokenizer and tree builder only as far as needed, without building
 * a tree. The scanner jumps between '<' with memchr, classifies tags by a fixed role table, and
 * keeps a stack of open element ids with per-id counts so end tags pop only elements actually
 * open. Once either figure passes its limit the scan stops, and any construct left unterminated
 * ends it too.
 */
#include "platform/HTMLNestingScan.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace karvel {

namespace {

// How a start tag is treated outside svg or math; names missing from the table default to nesting.
enum class TagRole : std::uint8_t {
    nesting,            // stays open until its end tag
    uncounted,          // void, or its end tag is optional
    rawText,            // contents are text up to the matching end tag
    plainText,          // everything after it is text
    closesPrevious,     // a second one closes the first (a, nobr, button)
    ignoredWhenOpen,    // a second one is ignored while one is open (form)
    foreignRoot,        // svg, math: self-closing is honoured inside
};

TagRole roleOf(std::string_view name) {
    static const std::unordered_map<std::string_view, TagRole> roles = [] {
        std::unordered_map<std::string_view, TagRole> map;
        // Elements with optional end tags are never pushed, so a run of unclosed li or p elements
        // never deepens the stack.
        for (const char* n : {"area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr",
                              "image", "img", "input", "keygen", "link", "meta", "param", "source",
                              "track", "wbr", "menuitem",
                              // End tags optional: the parser closes these implicitly.
                              "p", "li", "dd", "dt", "option", "optgroup", "td", "th", "tr", "tbody",
                              "thead", "tfoot", "colgroup", "caption", "rb", "rt", "rtc", "rp", "html",
                              "head", "body"})
            map.emplace(n, TagRole::uncounted);
        for (const char* n : {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes"})
            map.emplace(n, TagRole::rawText);
        map.emplace("plaintext", TagRole::plainText);
        for (const char* n : {"a", "nobr", "button"}) map.emplace(n, TagRole::closesPrevious);
        map.emplace("form", TagRole::ignoredWhenOpen);
        map.emplace("svg", TagRole::foreignRoot);
        map.emplace("math", TagRole::foreignRoot);
        return map;
    }();
    auto it = roles.find(name);
    return it == roles.end() ? TagRole::nesting : it->second;
}

bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool isASCIILetter(char c) noexcept { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

class NestingScanner {
public:
    NestingScanner(std::string_view html, std::size_t stopAbove, std::size_t attributesAbove)
        : html_(html), stopAbove_(stopAbove), attributesAbove_(attributesAbove) {}

    HTMLShape run() {
        std::size_t i = 0;
        const std::size_t n = html_.size();
        // Checked between tags: with stopAbove 100 the scan ends as soon as depth reaches 101.
        while (i < n && deepest_ <= stopAbove_ && mostAttributes_ <= attributesAbove_) {
            const void* found = std::memchr(html_.data() + i, '<', n - i);
            if (!found) break;
            i = static_cast<std::size_t>(static_cast<const char*>(found) - html_.data());
            if (i + 1 >= n) break;
            char next = html_[i + 1];
            if (next == '!') i = skipMarkupDeclaration(i);
            else if (next == '?') i = skipTo('>', i + 2);
            else if (next == '/') i = endTag(i + 2);
            else if (isASCIILetter(next)) i = startTag(i + 1);
            else i += 1;
        }
        return {deepest_, mostAttributes_};
    }

private:
    struct Tag {
        std::size_t end = 0;  // just past '>', or npos when the input ends inside the tag
        bool selfClosing = false;
    };

    // Returns the position just past the next c at or after from, or npos; callers return npos to
    // end the whole scan.
    std::size_t skipTo(char c, std::size_t from) const {
        if (from >= html_.size()) return std::string_view::npos;
        const void* found = std::memchr(html_.data() + from, c, html_.size() - from);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - html_.data()) + 1
                     : std::string_view::npos;
    }

    std::size_t skipMarkupDeclaration(std::size_t at) const {
        // Comments follow the tokenizer's edge cases: "<!-->" and "<!--->" close at once, and
        // "--!>" ends a comment as well as "-->", whichever comes first.
        if (html_.compare(at, 4, "<!--") == 0) {
            std::size_t from = at + 4;
            if (from < html_.size() && html_[from] == '>') return from + 1;
            if (html_.compare(from, 2, "->") == 0) return from + 2;
            std::size_t close = html_.find("-->", from);
            std::size_t bang = html_.find("--!>", from);
            if (close == std::string_view::npos && bang == std::string_view::npos) return std::string_view::npos;
            // npos is the largest size_t, so a missing ending never wins over a found one.
            if (bang < close) return bang + 4;
            return close + 3;
        }
        // CDATA is recognised only inside svg or math; elsewhere "<![" is a bogus comment ending
        // at the next '>'.
        if (foreignDepth_ > 0 && html_.compare(at, 9, "<![CDATA[") == 0) {
            std::size_t close = html_.find("]]>", at + 9);
            return close == std::string_view::npos ? close : close + 3;
        }
        return skipTo('>', at + 2);
    }

    // Reads a tag name starting at `from` into name_, lower-cased.
    std::size_t readName(std::size_t from) {
        name_.clear();
        std::size_t i = from;
        while (i < html_.size()) {
            char c = html_[i];
            // The name stops at whitespace, '/' or '>'; "DIV class" yields "div" and returns the
            // index of the space.
            if (isSpace(c) || c == '/' || c == '>') break;
            name_.push_back(lower(c));
            ++i;
        }
        return i;
    }

    // Follows the tokenizer's attribute states far enough to find the tag's end and
    // whether it was self-closed ('/' inside an unquoted value does not count).
    Tag readAttributes(std::size_t i) {
        // Only the states that decide where '>' ends the tag are kept; a quoted value jumps
        // straight past its closing quote with skipTo.
        enum State { beforeName, name, afterName, beforeValue, unquoted, afterQuoted, selfClosing };
        State state = beforeName;
        const std::size_t n = html_.size();
        std::size_t attributes = 0;
        while (i < n) {
            State before = state;
            char c = html_[i];
            switch (state) {
                case beforeName:
                case afterName:
                case afterQuoted:
                    // Whitespace after a quoted value goes back to beforeName; any other character
                    // starts a new name, except '=' right after a name.
                    if (isSpace(c)) state = state == afterQuoted ? beforeName : state;
                    else if (c == '/') state = selfClosing;
                    else if (c == '>') return {i + 1, false};
                    else if (c == '=' && state == afterName) state = beforeValue;
                    else state = name;
                    break;
                case name:
                    if (isSpace(c)) state = afterName;
                    else if (c == '/') state = selfClosing;
                    else if (c == '=') state = beforeValue;
                    else if (c == '>') return {i + 1, false};
                    break;
                case beforeValue:
                    if (c == '"' || c == '\'') {
                        std::size_t close = skipTo(c, i + 1);
                        // An unclosed quote swallows the rest of the input, so the tag never ends.
                        if (close == std::string_view::npos) return {close, false};
                        i = close;
                        state = afterQuoted;
                        // continue skips the ++i below, since close already points past the quote,
                        // and skips the attribute count, which only counts entries into name.
                        continue;
                    }
                    if (c == '>') return {i + 1, false};
                    if (!isSpace(c)) state = unquoted;
                    break;
                case unquoted:
                    if (isSpace(c)) state = beforeName;
                    else if (c == '>') return {i + 1, false};
                    break;
                case selfClosing:
                    if (c == '>') return {i + 1, true};
                    // A '/' not followed by '>' is dropped and the character is read again, so "<a
                    // / b>" has one attribute, b.
                    state = beforeName;
                    continue;  // reconsume
            }
            // Counts each entry into name, duplicate names included; passing attributesAbove
            // returns npos, which ends the scan mid-tag.
            if (state == name && before != name && ++attributes > mostAttributes_) {
                mostAttributes_ = attributes;
                if (attributes > attributesAbove_) return {std::string_view::npos, false};
            }
            ++i;
        }
        return {std::string_view::npos, false};
    }

    // Interns each distinct tag name once, giving a dense id that indexes roles_ and openCount_,
    // so the role table is consulted once per name.
    std::uint32_t idOf(std::string_view name) {
        auto it = ids_.find(name);
        if (it != ids_.end()) return it->second;
        auto id = static_cast<std::uint32_t>(roles_.size());
        ids_.emplace(std::string(name), id);
        roles_.push_back(roleOf(name));
        openCount_.push_back(0);
        return id;
    }

    void push(std::uint32_t id) {
        open_.push_back(id);
        // openCount_ lets endTag and closesPrevious tell in constant time whether any element of
        // that name is open.
        ++openCount_[id];
        if (roles_[id] == TagRole::foreignRoot) ++foreignDepth_;
        if (open_.size() > deepest_) deepest_ = open_.size();
    }

    // Pops up to and including the innermost open element `id`; the caller has
    // checked that one is open, so every pop is paid for by its push.
    void popThrough(std::uint32_t id) {
        for (;;) {
            std::uint32_t top = open_.back();
            open_.pop_back();
            --openCount_[top];
            // An svg or math popped as a side effect of closing an outer element also lowers
            // foreignDepth_.
            if (roles_[top] == TagRole::foreignRoot) --foreignDepth_;
            if (top == id) return;
        }
    }

    std::size_t startTag(std::size_t from) {
        std::size_t i = readName(from);
        Tag tag = readAttributes(i);
        if (tag.end == std::string_view::npos) return tag.end;
        std::uint32_t id = idOf(name_);
        TagRole role = roles_[id];
        // Inside svg or math every element nests, self-closing is honoured, and HTML roles such as
        // raw text do not apply.
        if (foreignDepth_ > 0) {
            if (!tag.selfClosing) push(id);
            return tag.end;
        }
        switch (role) {
            case TagRole::uncounted:
                return tag.end;
            case TagRole::rawText:
                return skipRawText(tag.end);
            case TagRole::plainText:
                // plaintext turns the rest of the document into text, so nothing after it can
                // change the counts.
                return std::string_view::npos;
            case TagRole::closesPrevious:
                // A second a, nobr or button closes the first and all opened inside it, so <a><a>
                // stays at depth one.
                if (openCount_[id] > 0) popThrough(id);
                push(id);
                return tag.end;
            case TagRole::ignoredWhenOpen:
                if (openCount_[id] == 0) push(id);
                return tag.end;
            case TagRole::foreignRoot:
                if (!tag.selfClosing) push(id);
                return tag.end;
            case TagRole::nesting:
                // HTML ignores the self-closing flag on its own elements: <div/> opens a div.
                push(id);
                return tag.end;
        }
        return tag.end;
    }

    // Skips to just past the end tag that closes the raw-text element name_.
    std::size_t skipRawText(std::size_t from) const {
        // name_ still holds the start tag's lower-cased name. For script, only "</script" followed
        // by whitespace, '/' or '>' closes it; "</scripts>" is skipped, and a name at the very end
        // of input fails.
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
                if (isSpace(after) || after == '/' || after == '>') {
                    std::size_t close = skipTo('>', k + m);
                    return close;
                }
            }
            i = lt + 2;
        }
        return std::string_view::npos;
    }

    std::size_t endTag(std::size_t from) {
        if (from >= html_.size()) return std::string_view::npos;
        // An end tag not starting with a letter, such as "</3>", is a bogus comment ending at the
        // next '>'.
        if (!isASCIILetter(html_[from])) return skipTo('>', from);
        std::size_t i = readName(from);
        // Attributes on an end tag are read only to find its end, but they still count toward
        // mostAttributes_.
        Tag tag = readAttributes(i);
        auto it = ids_.find(std::string_view(name_));
        // An end tag with no open element of that name is ignored; otherwise everything opened
        // inside that element closes with it, as </div> closes an unclosed span.
        if (it != ids_.end() && openCount_[it->second] > 0) popThrough(it->second);
        return tag.end;
    }

    std::string_view html_;
    std::size_t stopAbove_;
    std::size_t attributesAbove_;
    std::size_t deepest_ = 0;
    std::size_t mostAttributes_ = 0;
    std::size_t foreignDepth_ = 0;
    std::string name_;
    std::vector<std::uint32_t> open_;
    std::unordered_map<std::string, std::uint32_t, TransparentHash, std::equal_to<>> ids_;
    std::vector<TagRole> roles_;
    std::vector<std::uint32_t> openCount_;
};

}  // namespace

std::size_t estimateHTMLNesting(std::string_view html, std::size_t stopAbove) {
    // The attribute limit is set so high that only stopAbove ends the scan early; once depth
    // passes it, the result is stopAbove + 1.
    return NestingScanner(html, stopAbove, static_cast<std::size_t>(-2)).run().deepestNesting;
}

HTMLShape scanHTMLShape(std::string_view html, std::size_t maximumNesting, std::size_t maximumAttributes) {
    return NestingScanner(html, maximumNesting, maximumAttributes).run();
}

}  // namespace karvel
