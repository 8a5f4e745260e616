// The selector engine, in the dialect of the Kotlin sources that definitions come
// from (jsoup's). Parsing turns the text into a tree of small predicates once;
// matching runs that tree right to left over the element index of HTMLTree.
//
// Grammar:
//
//   group      := complex ( "," complex )*
//   complex    := [ combinator ] compound ( combinator compound )*
//   combinator := S* ">" S* | S* "+" S* | S* "~" S* | S+
//   compound   := simple+
//   simple     := "*" | tag | "*|" tag | "#" ident | "." ident | "[" attribute "]"
//               | ":" pseudo [ "(" argument ")" ]
//   tag        := ident ( "|" ident )?          ("ns|tag" names the tag "ns:tag")
//   attribute  := key | "^" keyPrefix | key op value       op := = != ^= $= *= ~=
//
// A leading combinator is relative to the element selected on (":has(> img)").
// Pseudo-classes: :has(group) :is(group) :not(group) :contains(text) :containsOwn(text)
// :containsData(text) :matches(regex) :matchesOwn(regex) :eq(n) :lt(n) :gt(n)
// :first-child :last-child :only-child :nth-child(an+b) :nth-last-child(an+b)
// :nth-of-type(an+b) :nth-last-of-type(an+b) :first-of-type :last-of-type
// :only-of-type :empty :root.
//
// Dialect rules kept here: tag, attribute and pseudo-class names ignore case;
// attribute values and classes compare ignoring case, ids exactly; "~=" is a
// regular-expression search, not CSS's word match; ancestors and siblings are only
// looked for inside the element selected on; :eq/:lt/:gt count element siblings
// from zero; the nth forms and :first-child and the like never match the root
// element of a document.

#include "html/CSSSelector.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "html/HTMLDocumentError.h"
#include "html/HTMLTree.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace karvel {

namespace css {

// Declared ahead because a Simple holds a nested Group for :has, :is and :not, while a Group
// reaches its Simples through Complex and Compound.
struct Group;

// The kind of test a Simple performs. Matcher::matches switches on it, and cost() ranks it so that
// cheap tests run first within a compound.
enum class Op : std::uint8_t {
    anchor,  // the element selected on, for a leading combinator
    any,
    tag,
    tagAnyNamespace,
    id,
    className,
    attributeExists,
    attributePrefix,
    attributeEquals,
    attributeNotEquals,
    attributeStarts,
    attributeEnds,
    attributeContains,
    attributeRegex,
    indexEquals,
    indexLessThan,
    indexGreaterThan,
    firstChild,
    lastChild,
    onlyChild,
    nthChild,
    nthLastChild,
    nthOfType,
    nthLastOfType,
    firstOfType,
    lastOfType,
    onlyOfType,
    empty,
    root,
    containsText,
    containsOwnText,
    containsData,
    matchesText,
    matchesOwnText,
    notGroup,
    isGroup,
    has,
};

// One predicate of a compound. Which fields count depends on op. name and value serve the
// attribute forms, regex the "~=" and :matches forms, and group only :has, :is and :not.
struct Simple {
    Op op = Op::any;
    // For Op::tag, the html::tagCode of the lower-cased name. Unknown names all share
    // html::unknownTag, so matching then compares name as well.
    int tag = 0;
    bool absoluteKey = false;  // the attribute key begins "abs:"
    // For :eq, :lt and :gt, a is the zero-based sibling index. For the nth forms, a and b are the
    // coefficients of an+b: "2n+1" gives a=2, b=1, and "3" gives a=0, b=3.
    std::int64_t a = 0;
    std::int64_t b = 0;
    std::uint64_t bit = ~std::uint64_t{0};  // classBit of a class name ("any" when not ASCII)
    std::string name;   // tag name, id, class, attribute key or search text (lower-cased but ids)
    std::string value;  // attribute value, lower-cased
    // Always set for attributeRegex, matchesText and matchesOwnText, because the parser fails when
    // compiling does not succeed; matches() dereferences it for those ops without checking.
    std::optional<Regex> regex;
    // Shared and const, so moves during stable_sort and copies of a cached selector all point at
    // one parsed subtree.
    std::shared_ptr<const Group> group;
};

// All simples must hold for one element. The parser sorts them by cost, so the cheapest test
// rejects an element first.
struct Compound {
    std::vector<Simple> simples;
};

/// compounds[0] combinators[0] compounds[1] ... ; matched from the right.
struct Complex {
    // combinators has one entry fewer than compounds. combinators[k - 1] joins compounds[k - 1] to
    // compounds[k], and a space character stands for the descendant combinator.
    std::vector<Compound> compounds;
    std::vector<char> combinators;
};

// The comma-separated alternatives. The group matches an element when any one of them does.
struct Group {
    std::vector<Complex> alternatives;
};

// The compiled form that CSSSelector keeps behind a shared pointer, together with its source text
// for text().
struct Selector {
    std::string text;
    Group group;
};

namespace {

// Limits how deeply :has, :is and :not may nest, which bounds the parser's recursion. The top
// level is depth 0, so up to 32 levels of nested arguments parse.
constexpr int maximumNesting = 32;

// The five white-space bytes the selector grammar accepts; other control bytes are not spaces
// here.
bool isSpace(char c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isCombinator(char c) noexcept { return c == '>' || c == '+' || c == '~'; }
// Every byte from 0x80 up counts, so multi-byte UTF-8 characters pass into names whole, without
// being decoded.
bool isIdentifierByte(char c) noexcept {
    auto u = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           u >= 0x80;
}
using text::asciiLower;

// Returns a narrowed view into s, without copying.
std::string_view trimSpaces(std::string_view s) noexcept {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

using text::isASCII;

// Lower-cases `s` into `buffer` when needed; returns the lower-case text.
std::string_view lowered(std::string_view s, std::string& buffer) {
    // One scan picks among three paths. Lower-case ASCII is returned as the same view with no
    // allocation, ASCII with capitals is lowered byte by byte into buffer, and anything else goes
    // through text::lowercase. The result may point into buffer, so it is valid only until buffer
    // is written again.
    bool ascii = true, upper = false;
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        else if (c >= 'A' && c <= 'Z') upper = true;
    }
    if (ascii && !upper) return s;
    if (ascii) {
        buffer.assign(s);
        for (char& c : buffer) c = asciiLower(c);
    } else {
        buffer = text::lowercase(s);
    }
    return buffer;
}

// The owning form of lowered(): ASCII is lowered byte by byte, anything else through the Unicode
// lower-casing.
void lowerInPlace(std::string& s) {
    if (isASCII(s)) {
        for (char& c : s) c = asciiLower(c);
    } else {
        s = text::lowercase(s);
    }
}

// Ranks each op by the work its test needs. For "div:has(img).a", compound() reorders the tests to
// tag, class, then :has. Ops of equal cost keep their source order, and the last return covers
// values outside the enum.
int cost(Op op) noexcept {
    switch (op) {
        case Op::anchor:
        case Op::any:
        case Op::tag:
        case Op::tagAnyNamespace:
        case Op::id:
        case Op::className: return 1;
        case Op::attributeExists:
        case Op::attributePrefix: return 2;
        case Op::attributeEquals:
        case Op::attributeNotEquals:
        case Op::attributeStarts:
        case Op::attributeEnds:
        case Op::attributeContains: return 3;
        case Op::indexEquals:
        case Op::indexLessThan:
        case Op::indexGreaterThan:
        case Op::firstChild:
        case Op::lastChild:
        case Op::onlyChild:
        case Op::nthChild:
        case Op::nthLastChild: return 4;
        case Op::nthOfType:
        case Op::nthLastOfType:
        case Op::firstOfType:
        case Op::lastOfType:
        case Op::onlyOfType:
        case Op::empty:
        case Op::root: return 5;
        case Op::attributeRegex: return 6;
        case Op::notGroup:
        case Op::isGroup: return 7;
        case Op::containsText:
        case Op::containsOwnText:
        case Op::containsData:
        case Op::matchesText:
        case Op::matchesOwnText: return 8;
        case Op::has: return 9;
    }
    return 9;
}

// A recursive-descent parser over views of the selector text. Each method advances the index
// passed by reference. whole_ is kept only for errors, so a failure inside a nested argument still
// reports the complete selector.
class Parser {
public:
    explicit Parser(std::string_view whole) : whole_(whole) {}

    // complex() returns only at the end of s or on a ',', so each round either ends the loop or
    // steps over one comma. Empty text, a trailing comma and ",," all fail: "a, b" gives two
    // alternatives, and "a," fails after the spaces are skipped.
    Group group(std::string_view s, int depth) {
        Group result;
        std::size_t i = 0;
        skipSpaces(s, i);
        if (i == s.size()) fail();
        for (;;) {
            result.alternatives.push_back(complex(s, i, depth));
            if (i == s.size()) break;
            ++i;  // the ','
            skipSpaces(s, i);
            if (i == s.size()) fail();
        }
        return result;
    }

private:
    // Never returns, so callers may end a path with it, as balancedEnd does after its loop.
    [[noreturn]] void fail() const { throw HTMLDocumentError::invalidSelector(std::string(whole_)); }

    // Reports whether any space was skipped. complex() uses this to tell the descendant combinator
    // in "a b" from two compounds run together.
    static bool skipSpaces(std::string_view s, std::size_t& i) noexcept {
        std::size_t start = i;
        while (i < s.size() && isSpace(s[i])) ++i;
        return i > start;
    }

    // Index of the bracket that closes the one at `open`; brackets inside quotes or
    // after a backslash do not count.
    std::size_t balancedEnd(std::string_view s, std::size_t open, char opening, char closing) const {
        // Counts nesting from the bracket at open, so for "(a(b)c)" it returns the outer ')'. A
        // backslash skips the next byte even inside quotes. Text with no closing bracket fails.
        int depth = 0;
        bool inSingle = false, inDouble = false;
        for (std::size_t j = open; j < s.size(); ++j) {
            char c = s[j];
            if (c == '\\') {
                ++j;
                continue;
            }
            if (inSingle) {
                if (c == '\'') inSingle = false;
                continue;
            }
            if (inDouble) {
                if (c == '"') inDouble = false;
                continue;
            }
            if (c == '\'') inSingle = true;
            else if (c == '"') inDouble = true;
            else if (c == opening) ++depth;
            else if (c == closing && --depth == 0) return j;
        }
        fail();
    }

    // Callers guarantee i < s.size(). A leading combinator gets an anchor compound on its left, so
    // ":has(> img)" reads as "anchor > img", where anchor matches only the element passed as root.
    Complex complex(std::string_view s, std::size_t& i, int depth) {
        Complex result;
        if (isCombinator(s[i])) {
            Simple anchor;
            anchor.op = Op::anchor;
            result.compounds.push_back(Compound{{std::move(anchor)}});
            result.combinators.push_back(s[i]);
            ++i;
            skipSpaces(s, i);
        }
        for (;;) {
            result.compounds.push_back(compound(s, i, depth));
            // With neither a space nor a combinator after a compound, the next byte is something
            // no simple selector starts with, such as the "(" in "a(", and the selector fails. A
            // trailing "a >" fails in compound(), which finds nothing to read.
            bool spaced = skipSpaces(s, i);
            if (i == s.size() || s[i] == ',') return result;
            char combinator = ' ';
            if (isCombinator(s[i])) {
                combinator = s[i++];
                skipSpaces(s, i);
            } else if (!spaced) {
                fail();
            }
            result.combinators.push_back(combinator);
        }
    }

    // A backslash takes the next byte literally, so "\#" yields "#". In tag names "|" becomes ':',
    // so "svg|rect" names "svg:rect". An escape at the very end fails.
    std::string identifier(std::string_view s, std::size_t& i, bool tagName) const {
        std::string out;
        while (i < s.size()) {
            char c = s[i];
            if (c == '\\') {
                if (i + 1 == s.size()) fail();  // an escape of nothing
                out.push_back(s[i + 1]);
                i += 2;
            } else if (isIdentifierByte(c)) {
                out.push_back(c);
                ++i;
            } else if (tagName && c == '|') {
                out.push_back(':');
                ++i;
            } else {
                break;
            }
        }
        return out;
    }

    // Reads simple selectors until a byte none of them starts with, such as a space, combinator or
    // comma. At least one is required.
    Compound compound(std::string_view s, std::size_t& i, int depth) {
        Compound result;
        while (i < s.size()) {
            char c = s[i];
            Simple simple;
            if (c == '#' || c == '.') {
                ++i;
                simple.op = c == '#' ? Op::id : Op::className;
                simple.name = identifier(s, i, false);
                if (simple.name.empty()) fail();
                // Class names are lowered here because matching ignores case. Only ASCII names get
                // a classBit; others keep all bits set, so the element bitmask never rules them
                // out.
                if (simple.op == Op::className) {
                    lowerInPlace(simple.name);
                    if (isASCII(simple.name)) simple.bit = html::classBit(simple.name);
                }
            } else if (c == '[') {
                // The bracket content is parsed on its own, and a ']' inside quotes does not end
                // it.
                std::size_t close = balancedEnd(s, i, '[', ']');
                simple = attribute(s.substr(i + 1, close - i - 1));
                i = close + 1;
            } else if (c == ':') {
                simple = pseudo(s, i, depth);
            } else if (c == '*' && i + 1 < s.size() && s[i + 1] == '|') {
                i += 2;
                simple.op = Op::tagAnyNamespace;
                simple.name = identifier(s, i, true);
                if (simple.name.empty()) fail();
                lowerInPlace(simple.name);
                simple.value = ":" + simple.name;
            } else if (c == '*') {
                ++i;
                simple.op = Op::any;
            } else if (isIdentifierByte(c) || c == '\\') {
                simple.op = Op::tag;
                simple.name = identifier(s, i, true);
                // Each simple selector consumes input, or the loop would never end.
                if (simple.name.empty()) fail();
                // Tag names are lowered as ASCII only before being mapped to a tag code.
                for (char& ch : simple.name) ch = asciiLower(ch);
                simple.tag = html::tagCode(simple.name);
            } else {
                break;
            }
            result.simples.push_back(std::move(simple));
        }
        if (result.simples.empty()) fail();
        // stable_sort keeps the source order among tests of equal cost.
        std::stable_sort(result.simples.begin(), result.simples.end(),
                         [](const Simple& x, const Simple& y) { return cost(x.op) < cost(y.op); });
        return result;
    }

    // The operator is the first '=' or two-byte operator found from the left, so "[a^=b=c]" splits
    // at "^=" and the value is "b=c". The key is trimmed and ASCII-lowered, and an empty key
    // fails.
    Simple attribute(std::string_view content) {
        Simple result;
        std::size_t op = std::string_view::npos, opLength = 0;
        for (std::size_t j = 0; j < content.size(); ++j) {
            char c = content[j];
            if (c == '=') {
                op = j, opLength = 1;
                break;
            }
            if ((c == '!' || c == '^' || c == '$' || c == '*' || c == '~') && j + 1 < content.size() &&
                content[j + 1] == '=') {
                op = j, opLength = 2;
                break;
            }
        }
        std::string_view key = trimSpaces(content.substr(0, op == std::string_view::npos ? content.size() : op));
        if (key.empty()) fail();
        result.name = std::string(key);
        for (char& c : result.name) c = asciiLower(c);
        if (op == std::string_view::npos) {
            // With no operator, a leading '^' makes "[^data-]" a test on attribute-name prefixes.
            // The prefix is trimmed, and an empty one fails.
            if (result.name.front() == '^') {
                result.op = Op::attributePrefix;
                result.name = std::string(trimSpaces(std::string_view(result.name).substr(1)));
                if (result.name.empty()) fail();
            } else {
                result.op = Op::attributeExists;
            }
        } else {
            std::string_view value = content.substr(op + opLength);
            switch (content[op]) {
                case '=': result.op = Op::attributeEquals; break;
                case '!': result.op = Op::attributeNotEquals; break;
                case '^': result.op = Op::attributeStarts; break;
                case '$': result.op = Op::attributeEnds; break;
                case '*': result.op = Op::attributeContains; break;
                default: result.op = Op::attributeRegex; break;
            }
            // For "~=" the value is compiled as written: not trimmed, not unquoted, not lowered. A
            // pattern that does not compile fails.
            if (result.op == Op::attributeRegex) {
                result.regex = Regex::compile(value);
                if (!result.regex) fail();
            } else {
                // An empty value such as "[a=]" fails, even though a quoted empty value "[a='']"
                // passes this check.
                if (value.empty()) fail();
                // The quotes are stripped only when the same quote opens and closes. "[title^='
                // a']" keeps " a", while "[title=' a']" compares "a".
                bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                              value.back() == value.front();
                if (quoted) value = value.substr(1, value.size() - 2);
                // The dialect keeps the spaces of a quoted value only for the prefix and
                // suffix tests; the others trim every value.
                bool keepSpaces = quoted && (result.op == Op::attributeStarts || result.op == Op::attributeEnds);
                if (!keepSpaces) value = trimSpaces(value);
                result.value = std::string(value);
                lowerInPlace(result.value);
            }
        }
        // Marks keys such as "abs:href", which attributeValue() resolves to an absolute URL at
        // match time.
        result.absoluteKey = result.name.size() >= 4 && result.name.compare(0, 4, "abs:") == 0;
        return result;
    }

    // Backslash escapes removed, as the dialect does for :contains texts.
    static std::string unescape(std::string_view s) {
        std::string out;
        out.reserve(s.size());
        for (std::size_t j = 0; j < s.size(); ++j) {
            if (s[j] == '\\' && j + 1 < s.size()) ++j;
            out.push_back(s[j]);
        }
        return out;
    }

    // Runs of white space as one space, U+200B and U+00AD dropped: the search text of
    // :contains, normalised as the element text it is looked for in.
    static std::string normaliseWhitespace(std::string_view s) {
        std::string out;
        bool lastWasSpace = false;
        for (std::size_t j = 0; j < s.size(); ++j) {
            // Reads past the end as 0, so the multi-byte lookaheads never go out of range.
            auto byte = [&](std::size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
            if (byte(j) == 0xC2 && byte(j + 1) == 0xAD) {
                ++j;
                continue;
            }
            if (byte(j) == 0xE2 && byte(j + 1) == 0x80 && byte(j + 2) == 0x8B) {
                j += 2;
                continue;
            }
            bool space = isSpace(s[j]);
            if (!space && byte(j) == 0xC2 && byte(j + 1) == 0xA0) {
                space = true;
                ++j;
            }
            if (space) {
                if (!lastWasSpace) out.push_back(' ');
                lastWasSpace = true;
            } else {
                out.push_back(s[j]);
                lastWasSpace = false;
            }
        }
        return out;
    }

    // Digits only, with no sign, so ":eq(-1)" fails. The nine-digit cap keeps the value below
    // 10^9, well within int64.
    std::int64_t index(std::string_view argument) const {
        argument = trimSpaces(argument);
        if (argument.empty() || argument.size() > 9) fail();
        std::int64_t value = 0;
        for (char c : argument) {
            if (c < '0' || c > '9') fail();
            value = value * 10 + (c - '0');
        }
        return value;
    }

    // Optional sign, optional spaces, digits; false when anything else is there.
    static bool signedNumber(std::string_view s, std::int64_t& value) {
        s = trimSpaces(s);
        bool negative = false;
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
            negative = s.front() == '-';
            s = trimSpaces(s.substr(1));
        }
        if (s.empty() || s.size() > 9) return false;
        value = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (negative) value = -value;
        return true;
    }

    // The argument is lowered first, so "ODD" and "2N+1" parse. Without an 'n' the argument is the
    // constant b. Otherwise the text before 'n' is the coefficient and the text after is the
    // offset: "-n+3" gives a=-1, b=3, and "2n" gives a=2, b=0.
    void nth(std::string_view argument, Simple& simple) const {
        std::string text(trimSpaces(argument));
        for (char& c : text) c = asciiLower(c);
        if (text == "odd") {
            simple.a = 2, simple.b = 1;
            return;
        }
        if (text == "even") {
            simple.a = 2, simple.b = 0;
            return;
        }
        std::size_t n = text.find('n');
        if (n == std::string::npos) {
            simple.a = 0;
            if (!signedNumber(text, simple.b)) fail();
            return;
        }
        std::string_view coefficient = std::string_view(text).substr(0, n);
        if (coefficient.empty() || coefficient == "+") simple.a = 1;
        else if (coefficient == "-") simple.a = -1;
        else if (coefficient.find(' ') != std::string_view::npos || !signedNumber(coefficient, simple.a)) fail();
        std::string_view rest = trimSpaces(std::string_view(text).substr(n + 1));
        simple.b = 0;
        // The offset must start with a sign, so "2n 1" and "2n1" fail while "2n - 1" gives b=-1.
        if (!rest.empty() && ((rest.front() != '+' && rest.front() != '-') || !signedNumber(rest, simple.b))) fail();
    }

    // The name is read from ASCII identifier bytes only and then lowered, so ":First-Child" works.
    // The argument is the raw text between balanced parentheses. Plain pseudo-classes reject an
    // argument, the others require one, and unknown names fail.
    Simple pseudo(std::string_view s, std::size_t& i, int depth) {
        ++i;  // the ':'
        std::size_t start = i;
        while (i < s.size() && (isIdentifierByte(s[i]) && static_cast<unsigned char>(s[i]) < 0x80)) ++i;
        std::string name(s.substr(start, i - start));
        for (char& c : name) c = asciiLower(c);
        if (name.empty()) fail();
        std::optional<std::string_view> argument;
        if (i < s.size() && s[i] == '(') {
            std::size_t close = balancedEnd(s, i, '(', ')');
            argument = s.substr(i + 1, close - i - 1);
            i = close + 1;
        }

        // Built once and shared by all parsers; a function-local static is initialised only once,
        // even across threads.
        static const std::unordered_map<std::string_view, Op> plain = {
            {"first-child", Op::firstChild},   {"last-child", Op::lastChild},     {"only-child", Op::onlyChild},
            {"first-of-type", Op::firstOfType}, {"last-of-type", Op::lastOfType}, {"only-of-type", Op::onlyOfType},
            {"empty", Op::empty},               {"root", Op::root},
        };
        static const std::unordered_map<std::string_view, Op> withArgument = {
            {"has", Op::has},
            {"not", Op::notGroup},
            {"is", Op::isGroup},
            {"contains", Op::containsText},
            {"containsown", Op::containsOwnText},
            {"containsdata", Op::containsData},
            {"matches", Op::matchesText},
            {"matchesown", Op::matchesOwnText},
            {"eq", Op::indexEquals},
            {"lt", Op::indexLessThan},
            {"gt", Op::indexGreaterThan},
            {"nth-child", Op::nthChild},
            {"nth-last-child", Op::nthLastChild},
            {"nth-of-type", Op::nthOfType},
            {"nth-last-of-type", Op::nthLastOfType},
        };

        Simple result;
        if (auto it = plain.find(name); it != plain.end()) {
            if (argument) fail();
            result.op = it->second;
            return result;
        }
        auto it = withArgument.find(name);
        if (it == withArgument.end() || !argument) fail();
        result.op = it->second;
        switch (result.op) {
            case Op::has:
            case Op::notGroup:
            case Op::isGroup:
                // The nesting check runs before recursing, and an argument of spaces alone fails.
                if (depth + 1 > maximumNesting || trimSpaces(*argument).empty()) fail();
                result.group = std::make_shared<const Group>(group(*argument, depth + 1));
                break;
            case Op::containsText:
            case Op::containsOwnText:
            case Op::containsData: {
                std::string text = unescape(*argument);
                if (text.empty()) fail();
                // Element text is lowered at match time, so the search text is lowered here.
                // :containsData keeps its white space as written, while the others are normalised
                // like the element text they are searched in.
                result.name = result.op == Op::containsData ? std::move(text) : normaliseWhitespace(text);
                lowerInPlace(result.name);
                break;
            }
            case Op::matchesText:
            case Op::matchesOwnText:
                // An empty pattern fails. The pattern is not lowered, so its own flags decide how
                // case is treated.
                if (argument->empty()) fail();
                result.regex = Regex::compile(*argument);
                if (!result.regex) fail();
                break;
            case Op::indexEquals:
            case Op::indexLessThan:
            case Op::indexGreaterThan:
                result.a = index(*argument);
                break;
            default:
                nth(*argument, result);
                break;
        }
        return result;
    }

    std::string_view whole_;
};

/// Matches compiled selectors against one tree. Holds the text buffers the text
/// predicates reuse, so a selection allocates only for its result.
class Matcher {
public:
    // Holds a reference to the tree, which must outlive it. Its buffers are reused across tests,
    // so one matcher serves one selection on one thread.
    explicit Matcher(const html::HTMLTree& tree) : tree_(tree) {}

    // Each alternative is tried from its rightmost compound. root bounds every walk over ancestors
    // and earlier siblings.
    bool group(const Group& g, std::uint32_t e, std::uint32_t root) {
        for (const Complex& complex : g.alternatives)
            if (match(complex, complex.compounds.size() - 1, e, root) == Result::matched) return true;
        return false;
    }

private:
    // chainFailed means the compound itself matched but its left chain did not, which lets the
    // caller stop trying further candidates.
    enum class Result { noMatch, matched, chainFailed };

    // Whether compound k matches `e` with the chain to its left. A failure of the
    // chain after the compound matched is told apart, because for the descendant
    // and general sibling combinators it means no element further up (or further
    // back) can succeed either: their ancestors (earlier siblings) are a subset.
    Result match(const Complex& c, std::size_t k, std::uint32_t e, std::uint32_t root) {
        // Walks cannot leave root, so a chain that still has compounds on its left fails at root.
        // For "div p" selected on a p, the root p can only fail, because no div inside the root
        // lies above it.
        if (!compound(c.compounds[k], e, root)) return Result::noMatch;
        if (k == 0) return Result::matched;
        if (e == root) return Result::chainFailed;
        char combinator = c.combinators[k - 1];
        char left = k >= 2 ? c.combinators[k - 2] : '\0';
        // Ancestors of a higher candidate are a subset when the chain goes on upward;
        // earlier siblings share the parent and have fewer siblings before them.
        bool prune = combinator == ' ' ? left == ' ' : combinator == '~' && (left == ' ' || left == '~' || left == '>');
        switch (combinator) {
            case '>': {
                // '>' and '+' each have a single candidate, so any failure there is reported as
                // chainFailed.
                std::uint32_t parent = tree_[e].parent;
                return parent != html::noElement && match(c, k - 1, parent, root) == Result::matched
                           ? Result::matched
                           : Result::chainFailed;
            }
            case '+': {
                std::uint32_t previous = tree_[e].previousSibling;
                return previous != html::noElement && match(c, k - 1, previous, root) == Result::matched
                           ? Result::matched
                           : Result::chainFailed;
            }
            case '~':
                // Tries earlier siblings from the nearest back.
                for (std::uint32_t s = tree_[e].previousSibling; s != html::noElement; s = tree_[s].previousSibling) {
                    Result r = match(c, k - 1, s, root);
                    if (r == Result::matched) return r;
                    if (r == Result::chainFailed && prune) break;
                }
                return Result::chainFailed;
            default:
                // Tries ancestors from the nearest up. The walk stops after trying root, so
                // nothing outside the element selected on is considered.
                for (std::uint32_t p = tree_[e].parent; p != html::noElement; p = tree_[p].parent) {
                    Result r = match(c, k - 1, p, root);
                    if (r == Result::matched) return r;
                    if ((r == Result::chainFailed && prune) || p == root) break;
                }
                return Result::chainFailed;
        }
    }

    // Stops at the first failing test, in the cost order set by the parser.
    bool compound(const Compound& c, std::uint32_t e, std::uint32_t root) {
        for (const Simple& simple : c.simples)
            if (!matches(simple, e, root)) return false;
        return true;
    }

    // The attribute as the dialect reads it for selectors: "abs:" keys resolved.
    std::optional<std::string_view> attributeValue(const Simple& s, std::uint32_t e) {
        const html::Attribute* attribute = tree_.findAttribute(e, s.name);
        if (!s.absoluteKey) {
            if (!attribute) return std::nullopt;
            return attribute->value;
        }
        if (attribute && !attribute->value.empty()) return attribute->value;
        std::string_view key = std::string_view(s.name).substr(4);
        if (!key.empty() && tree_.findAttribute(e, key)) {
            absolute_ = tree_.absoluteURL(e, key);
            if (!absolute_.empty()) return std::string_view(absolute_);
        }
        if (attribute) return attribute->value;
        return std::nullopt;
    }

    // When plain is set, name is searched as an exact substring bounded by white space or the
    // ends: in "Big red", "red" found at 5 passes. Otherwise each white-space token is compared
    // ignoring case, ASCII byte by byte and other tokens by Unicode lowering into buffer.
    static bool hasClass(std::string_view classes, std::string_view name, bool plain, std::string& buffer) {
        if (plain) {
            for (std::size_t at = classes.find(name); at != std::string_view::npos; at = classes.find(name, at + 1)) {
                std::size_t end = at + name.size();
                if ((at == 0 || isSpace(classes[at - 1])) && (end == classes.size() || isSpace(classes[end])))
                    return true;
            }
            return false;
        }
        std::size_t i = 0;
        while (i < classes.size()) {
            while (i < classes.size() && isSpace(classes[i])) ++i;
            std::size_t start = i;
            while (i < classes.size() && !isSpace(classes[i])) ++i;
            std::string_view token = classes.substr(start, i - start);
            if (token.empty()) break;
            if (isASCII(token)) {
                // Skips an ASCII token of the wrong length; i already points past it.
                if (token.size() != name.size()) continue;
                bool same = true;
                for (std::size_t j = 0; j < token.size() && same; ++j) same = asciiLower(token[j]) == name[j];
                if (same) return true;
            } else if (lowered(token, buffer) == name) {
                return true;
            }
        }
        return false;
    }

    // position is 1-based. It matches when position = a*n + b for some n of zero or more, that is
    // when position - b has the sign of a and divides by a. For a=2, b=1, position 5 matches. For
    // a=-1, b=3, only positions 1 to 3 match.
    static bool nthMatches(std::int64_t position, std::int64_t a, std::int64_t b) noexcept {
        if (a == 0) return position == b;
        return (position - b) * a >= 0 && (position - b) % a == 0;
    }

    // Parent is an element, not the document: the nth forms skip the root element.
    bool hasElementParent(std::uint32_t e) const noexcept {
        std::uint32_t parent = tree_[e].parent;
        return parent != html::noElement && tree_[parent].tag != html::documentTag;
    }

    // Overwrites haystack with its lowered form; callers fill text_ anew before each call.
    bool lowerContains(std::string& haystack, std::string_view needle) {
        lowerInPlace(haystack);
        return haystack.find(needle) != std::string::npos;
    }

    bool matches(const Simple& s, std::uint32_t e, std::uint32_t root) {
        const html::Element& element = tree_[e];
        switch (s.op) {
            case Op::anchor: return e == root;
            case Op::any: return true;
            // Known tags compare by code alone. Every unknown name shares html::unknownTag, so
            // those also compare by name.
            case Op::tag: return element.tag == s.tag && (s.tag != html::unknownTag || element.name == s.name);
            case Op::tagAnyNamespace:
                return element.name == s.name ||
                       (element.name.size() > s.value.size() && element.name.ends_with(s.value));
            case Op::id: {
                const html::Attribute* id = tree_.idAttribute(e);
                return id && id->value == s.name;
            }
            case Op::className: {
                const html::Attribute* classes = tree_.classAttribute(e);
                // The class bitmask rejects most elements before the class text is scanned.
                return classes && (element.classes & s.bit) &&
                       hasClass(classes->value, s.name, element.flags & html::plainClassFlag, buffer_);
            }
            case Op::attributeExists: return attributeValue(s, e).has_value();
            case Op::attributePrefix:
                // Compares the start of each attribute name, ASCII-lowered, with the lowered
                // prefix.
                for (const html::Attribute& attribute : tree_.attributes(e)) {
                    if (attribute.name.size() < s.name.size()) continue;
                    bool same = true;
                    for (std::size_t j = 0; j < s.name.size() && same; ++j)
                        same = asciiLower(attribute.name[j]) == s.name[j];
                    if (same) return true;
                }
                return false;
            case Op::attributeEquals: {
                auto value = attributeValue(s, e);
                if (!value) return false;
                // Trims every byte up to and including the space character, control bytes too,
                // which is wider than trimSpaces.
                std::string_view trimmed = *value;
                while (!trimmed.empty() && static_cast<unsigned char>(trimmed.front()) <= ' ') trimmed.remove_prefix(1);
                while (!trimmed.empty() && static_cast<unsigned char>(trimmed.back()) <= ' ') trimmed.remove_suffix(1);
                return lowered(trimmed, buffer_) == s.value;
            }
            case Op::attributeNotEquals: {
                auto value = attributeValue(s, e);
                // A missing attribute counts as an empty value, so "[a!=x]" matches elements that
                // have no a at all.
                return lowered(value.value_or(std::string_view()), buffer_) != s.value;
            }
            case Op::attributeStarts: {
                auto value = attributeValue(s, e);
                return value && lowered(*value, buffer_).starts_with(s.value);
            }
            case Op::attributeEnds: {
                auto value = attributeValue(s, e);
                return value && lowered(*value, buffer_).ends_with(s.value);
            }
            case Op::attributeContains: {
                auto value = attributeValue(s, e);
                return value && lowered(*value, buffer_).find(s.value) != std::string_view::npos;
            }
            case Op::attributeRegex: {
                auto value = attributeValue(s, e);
                return value && s.regex->search(*value);
            }
            case Op::indexEquals: return element.siblingIndex == s.a;
            // Only :lt excludes the element selected on; :eq and :gt may match it.
            case Op::indexLessThan: return e != root && element.siblingIndex < s.a;
            case Op::indexGreaterThan: return element.siblingIndex > s.a;
            case Op::firstChild: return hasElementParent(e) && element.siblingIndex == 0;
            case Op::lastChild: return hasElementParent(e) && tree_.nextSibling(e) == html::noElement;
            case Op::onlyChild: return hasElementParent(e) && tree_[element.parent].childCount == 1;
            // siblingIndex counts from zero, so one is added for the 1-based an+b position.
            case Op::nthChild: return hasElementParent(e) && nthMatches(element.siblingIndex + 1, s.a, s.b);
            case Op::nthLastChild:
                // With five children, the child at index 4 is position 5 - 4 = 1 from the end.
                return hasElementParent(e) &&
                       nthMatches(tree_[element.parent].childCount - element.siblingIndex, s.a, s.b);
            case Op::nthOfType: return hasElementParent(e) && nthMatches(tree_.typePosition(e), s.a, s.b);
            case Op::nthLastOfType:
                return hasElementParent(e) && nthMatches(tree_.typePositionFromEnd(e), s.a, s.b);
            case Op::firstOfType: return hasElementParent(e) && tree_.typePosition(e) == 1;
            case Op::lastOfType: return hasElementParent(e) && tree_.typePositionFromEnd(e) == 1;
            case Op::onlyOfType:
                return hasElementParent(e) && tree_.typePosition(e) == 1 && tree_.typePositionFromEnd(e) == 1;
            case Op::empty: return tree_.hasNoContent(e);
            case Op::root: {
                std::uint32_t top = root;
                // When root is a document node, the top element is the one right after it, if the
                // document holds any element at all. Otherwise the root itself is the top. This
                // relies on elements being numbered in document order, with end one past the last
                // descendant.
                if (tree_[root].tag == html::documentTag) top = tree_[root].end > root + 1 ? root + 1 : html::noElement;
                return e == top;
            }
            // Each text test extracts into text_, reusing its storage.
            case Op::containsText: tree_.text(e, text_); return lowerContains(text_, s.name);
            case Op::containsOwnText: tree_.ownText(e, text_); return lowerContains(text_, s.name);
            case Op::containsData: tree_.data(e, text_); return lowerContains(text_, s.name);
            case Op::matchesText: tree_.text(e, text_); return s.regex->search(text_);
            case Op::matchesOwnText: tree_.ownText(e, text_); return s.regex->search(text_);
            case Op::notGroup: return !group(*s.group, e, root);
            case Op::isGroup: return group(*s.group, e, root);
            // An element's descendants are the indices e + 1 to end - 1. Each is tried with e as
            // the new root, so a leading combinator in the argument is relative to e.
            case Op::has:
                for (std::uint32_t d = e + 1; d < element.end; ++d)
                    if (group(*s.group, d, e)) return true;
                return false;
        }
        return false;
    }

    const html::HTMLTree& tree_;
    std::string text_;
    std::string buffer_;
    std::string absolute_;
};

// Lets the cache be searched with a string_view, together with std::equal_to<>, without building a
// std::string for each lookup.
struct TransparentHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

}  // namespace

}  // namespace css

// Throws HTMLDocumentError for invalid text. The parser keeps a view of text only while compile
// runs; the selector stores its own copy.
CSSSelector CSSSelector::compile(std::string_view text) {
    auto selector = std::make_shared<css::Selector>();
    selector->text = std::string(text);
    css::Parser parser(text);
    selector->group = parser.group(text, 0);
    return CSSSelector(std::move(selector));
}

// Each thread has its own cache, so no lock is needed. When 1024 entries are reached the whole
// cache is cleared before the new one is added. Invalid text throws before emplace, so it is never
// cached and is parsed again on every call.
CSSSelector CSSSelector::cached(std::string_view text) {
    // Definitions run the same few selectors on every record of every page.
    thread_local std::unordered_map<std::string, std::shared_ptr<const css::Selector>, css::TransparentHash,
                                    std::equal_to<>>
        cache;
    if (auto it = cache.find(text); it != cache.end()) return CSSSelector(it->second);
    CSSSelector compiled = compile(text);
    if (cache.size() >= 1024) cache.clear();
    cache.emplace(std::string(text), compiled.selector_);
    return compiled;
}

const std::string& CSSSelector::text() const noexcept { return selector_->text; }

// Visits the root and its descendants in document order, root included. Matches are appended, so
// earlier contents of out are kept.
void CSSSelector::select(const html::HTMLTree& tree, std::uint32_t root, std::vector<std::uint32_t>& out,
                         bool firstOnly) const {
    css::Matcher matcher(tree);
    const std::uint32_t end = tree[root].end;
    for (std::uint32_t e = root; e < end; ++e) {
        if (!matcher.group(selector_->group, e, root)) continue;
        out.push_back(e);
        if (firstOnly) return;
    }
}

// The same walk as select(), returning html::noElement when nothing matches.
std::uint32_t CSSSelector::selectFirst(const html::HTMLTree& tree, std::uint32_t root) const {
    css::Matcher matcher(tree);
    const std::uint32_t end = tree[root].end;
    for (std::uint32_t e = root; e < end; ++e)
        if (matcher.group(selector_->group, e, root)) return e;
    return html::noElement;
}

// Tests a single element, with root bounding its ancestor and sibling walks.
bool CSSSelector::matches(const html::HTMLTree& tree, std::uint32_t root, std::uint32_t element) const {
    css::Matcher matcher(tree);
    return matcher.group(selector_->group, element, root);
}

}  // namespace karvel
