#include "html/HTMLTree.h"

#include <gumbo.h>
#include <uriparser/Uri.h>

#include <cassert>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "html/HTMLDocumentError.h"
#include "html/HTMLNestingScan.h"
#include "platform/Text.h"

namespace karvel::html {

const int unknownTag = GUMBO_TAG_UNKNOWN;
const int documentTag = -1;

int tagCode(std::string_view lowerCaseName) noexcept {
    if (lowerCaseName.empty()) return GUMBO_TAG_UNKNOWN;
    return gumbo_tagn_enum(lowerCaseName.data(), static_cast<unsigned>(lowerCaseName.size()));
}

/// Bump allocator for everything gumbo allocates. The tree is never freed node by
/// node: it goes at once with the arena, without gumbo_destroy_output, whose
/// recursion per level would overflow the stack on deep documents.
class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;
    ~Arena() {
        Pool& spare = pool();
        for (Block block : blocks_) {
            if (block.size == poolBlockSize && !spare.closed && spare.count < poolCapacity)
                spare.blocks[spare.count++] = block.data;
            else
                std::free(block.data);
        }
    }

    /// Past `budget` bytes of blocks, allocation jumps to `escape` instead of
    /// returning; nullptr turns that off.
    void limit(std::size_t budget, std::jmp_buf* escape) noexcept {
        budget_ = budget;
        escape_ = escape;
    }

    void* allocate(std::size_t size) {
        size = (size + 15) & ~static_cast<std::size_t>(15);
        if (size > left_) {
            if (size >= largeSize) return allocateBlock(size);
            std::size_t blockSize = blocks_.empty() ? firstBlockSize : poolBlockSize;
            cursor_ = static_cast<char*>(allocateBlock(blockSize));
            left_ = blockSize;
        }
        void* result = cursor_;
        cursor_ += size;
        left_ -= size;
        return result;
    }

    /// For gumbo: blocks of up to 1 KiB that it frees are reused for the next
    /// request of the same size (its token buffers come and go by the million);
    /// larger ones stay until the arena goes. Handed out zeroed: gumbo's fragment
    /// parse reads a field it never set, which must not depend on earlier contents.
    void* allocateForParser(std::size_t size) {
        std::size_t rounded = (size + 15) & ~static_cast<std::size_t>(15);
        std::size_t sizeClass = rounded / 16;
        void* result;
        if (sizeClass < classCount && freeLists_[sizeClass]) {
            FreeBlock* block = freeLists_[sizeClass];
            freeLists_[sizeClass] = block->next;
            result = block;
        } else {
            auto* header = static_cast<std::size_t*>(allocate(rounded + headerSize));
            *header = sizeClass;
            result = reinterpret_cast<char*>(header) + headerSize;
        }
        std::memset(result, 0, size);
        return result;
    }

    void freeForParser(void* pointer) noexcept {
        if (!pointer) return;
        std::size_t sizeClass = *reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - headerSize);
        if (sizeClass == 0 || sizeClass >= classCount) return;
        auto* block = static_cast<FreeBlock*>(pointer);
        block->next = freeLists_[sizeClass];
        freeLists_[sizeClass] = block;
    }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    struct Block {
        void* data;
        std::size_t size;
    };
    static constexpr std::size_t headerSize = 16;  // keeps blocks 16-byte aligned
    static constexpr std::size_t classCount = 1024 / 16 + 1;
    static constexpr std::size_t firstBlockSize = 32 * 1024;
    static constexpr std::size_t poolBlockSize = 1024 * 1024;
    static constexpr std::size_t largeSize = 64 * 1024;
    static constexpr std::size_t poolCapacity = 64;

    // Blocks of finished documents, kept mapped for the next parse on this thread:
    // fresh pages cost a fault each, a good part of parsing a large page. Plain
    // storage, so a document destroyed after the thread's clean-up (a static one)
    // still finds it and frees its blocks itself.
    struct Pool {
        void* blocks[poolCapacity];
        std::size_t count;
        bool closed;
    };
    static Pool& pool() noexcept {
        thread_local Pool storage{};
        thread_local struct Release {
            ~Release() {
                for (std::size_t i = 0; i < storage.count; ++i) std::free(storage.blocks[i]);
                storage.count = 0;
                storage.closed = true;
            }
        } release;
        (void)release;
        return storage;
    }

    void* allocateBlock(std::size_t size) {
        if (escape_ && used_ + size > budget_) std::longjmp(*escape_, 1);
        used_ += size;
        void* block = nullptr;
        if (Pool& spare = pool(); size == poolBlockSize && spare.count > 0) {
            block = spare.blocks[--spare.count];
        } else {
            block = std::malloc(size);
        }
        // Gumbo cannot recover from a failed allocation, and an exception must not
        // unwind through its C frames.
        if (!block) std::abort();
        blocks_.push_back({block, size});
        return block;
    }

    std::vector<Block> blocks_;
    std::size_t used_ = 0;
    std::size_t budget_ = 0;
    std::jmp_buf* escape_ = nullptr;
    char* cursor_ = nullptr;
    std::size_t left_ = 0;
    FreeBlock* freeLists_[classCount] = {};
};

namespace {

// Where an assertion inside the parser jumps to, while this thread runs it.
thread_local std::jmp_buf* assertionEscape = nullptr;

// Text layout flags of a tag, as the selector dialect's text rules see them.
enum : std::uint8_t {
    blockFlag = 1,          // a space before it when text precedes it
    formatAsBlockFlag = 2,  // no space after a preceding block
    dataFlag = 4,           // its text is data (script, style), not text
    lineBreakFlag = 8,      // <br>
};

std::uint8_t flagsForName(std::string_view name) {
    static const std::unordered_map<std::string_view, std::uint8_t> table = [] {
        std::unordered_map<std::string_view, std::uint8_t> map;
        for (const char* n :
             {"html", "head", "body", "frameset", "script", "noscript", "style", "meta", "link", "title",
              "frame", "noframes", "section", "nav", "aside", "hgroup", "header", "footer", "p", "h1", "h2",
              "h3", "h4", "h5", "h6", "ul", "ol", "pre", "div", "blockquote", "hr", "address", "figure",
              "figcaption", "form", "fieldset", "ins", "del", "dl", "dt", "dd", "li", "table", "caption",
              "thead", "tfoot", "tbody", "colgroup", "col", "tr", "th", "td", "video", "audio", "canvas",
              "details", "menu", "plaintext", "template", "article", "main", "svg", "math", "center",
              "dir", "applet", "marquee", "listing"})
            map[n] = blockFlag | formatAsBlockFlag;
        for (const char* n :
             {"object", "base", "font", "tt", "i", "b", "u", "big", "small", "em", "strong", "dfn", "code",
              "samp", "kbd", "var", "cite", "abbr", "time", "acronym", "mark", "ruby", "rt", "rp", "rtc", "a",
              "img", "br", "wbr", "map", "q", "sub", "sup", "bdo", "iframe", "embed", "span", "input",
              "select", "textarea", "label", "button", "optgroup", "option", "legend", "datalist", "keygen",
              "output", "progress", "meter", "area", "param", "source", "track", "summary", "command",
              "device", "basefont", "bgsound", "menuitem", "data", "bdi", "s", "strike", "nobr", "rb",
              "text", "mi", "mo", "msup", "mn", "mtext"})
            map[n] = 0;
        for (const char* n : {"title", "a", "p", "h1", "h2", "h3", "h4", "h5", "h6", "pre", "address", "li",
                              "th", "td", "script", "style", "ins", "del", "s"})
            map[n] &= static_cast<std::uint8_t>(~formatAsBlockFlag);
        map["script"] |= dataFlag;
        map["style"] |= dataFlag;
        map["br"] |= lineBreakFlag;
        return map;
    }();
    auto it = table.find(name);
    // A tag the dialect does not know is inline, but formatted as a block.
    return it == table.end() ? static_cast<std::uint8_t>(formatAsBlockFlag) : it->second;
}

std::uint8_t flagsForTag(int tag) {
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> flags(GUMBO_TAG_LAST + 1, formatAsBlockFlag);
        for (int t = 0; t < GUMBO_TAG_LAST; ++t)
            if (t != GUMBO_TAG_UNKNOWN) flags[t] = flagsForName(gumbo_normalized_tagname(static_cast<GumboTag>(t)));
        return flags;
    }();
    return table[tag];
}

bool isElementNode(const GumboNode* node) noexcept {
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

bool isTextNode(const GumboNode* node) noexcept {
    return node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE ||
           node->type == GUMBO_NODE_CDATA;
}

const GumboVector* childrenOf(const GumboNode* node) noexcept {
    if (node->type == GUMBO_NODE_DOCUMENT) return &node->v.document.children;
    if (isElementNode(node)) return &node->v.element.children;
    return nullptr;
}

const GumboNode* child(const GumboVector* children, std::size_t i) noexcept {
    return static_cast<const GumboNode*>(children->data[i]);
}

// Element nodes carry their index in a position field the layer never reads, so a
// walk over the parser's nodes reaches the index without a lookup.
std::uint32_t indexOfNode(const GumboNode* node) noexcept { return node->v.element.start_pos.offset; }

bool isASCIIWhitespace(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// Appends `text` with runs of white space (and U+00A0) as one space, U+200B and
// U+00AD dropped, and no space at the start of `out`.
void appendNormalised(std::string& out, std::string_view text) {
    bool lastWasSpace = out.empty() || out.back() == ' ';
    const char* p = text.data();
    const char* end = p + text.size();
    const char* run = p;  // start of bytes not yet copied
    while (p < end) {
        auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (isASCIIWhitespace(static_cast<char>(c))) {
                out.append(run, p);
                if (!lastWasSpace) out.push_back(' ');
                lastWasSpace = true;
                run = ++p;
            } else {
                lastWasSpace = false;
                ++p;
            }
            continue;
        }
        if (c == 0xC2 && p + 1 < end && (static_cast<unsigned char>(p[1]) == 0xA0 ||
                                         static_cast<unsigned char>(p[1]) == 0xAD)) {
            out.append(run, p);
            if (static_cast<unsigned char>(p[1]) == 0xA0) {
                if (!lastWasSpace) out.push_back(' ');
                lastWasSpace = true;
            }
            p += 2;
            run = p;
            continue;
        }
        if (c == 0xE2 && p + 2 < end && static_cast<unsigned char>(p[1]) == 0x80 &&
            static_cast<unsigned char>(p[2]) == 0x8B) {
            out.append(run, p);
            p += 3;
            run = p;
            continue;
        }
        lastWasSpace = false;
        ++p;
    }
    out.append(run, end);
}

void trimTrailingSpaces(std::string& out) {
    std::size_t n = out.size();
    while (n > 0 && out[n - 1] == ' ') --n;
    out.resize(n);
}

bool isBlank(const char* text) noexcept {
    for (const char* p = text; *p; ++p)
        if (!isASCIIWhitespace(*p)) return false;
    return true;
}

// Visits the subtree of `root` in document order without recursion: `head` on the
// way down, `tail` when a node and all its descendants are done.
template <class Head, class Tail>
void walk(const GumboNode* root, Head&& head, Tail&& tail) {
    const GumboNode* node = root;
    for (;;) {
        head(node);
        const GumboVector* children = childrenOf(node);
        if (children && children->length > 0) {
            node = child(children, 0);
            continue;
        }
        for (;;) {
            tail(node);
            if (node == root) return;
            const GumboNode* parent = node->parent;
            const GumboVector* siblings = childrenOf(parent);
            std::size_t next = node->index_within_parent + 1;
            if (next < siblings->length) {
                node = child(siblings, next);
                break;
            }
            node = parent;
        }
    }
}

// The name an attribute in the XLink, XML or XMLNS namespace is written and looked
// up by: the parser keeps only the local name ("href" for xlink:href, "xlink" for
// xmlns:xlink), which would read the value under the wrong name.
std::string_view qualifiedName(const GumboAttribute& attribute, Arena& arena) {
    std::string_view local = attribute.name;
    std::string_view prefix;
    switch (attribute.attr_namespace) {
        case GUMBO_ATTR_NAMESPACE_XLINK: prefix = "xlink"; break;
        case GUMBO_ATTR_NAMESPACE_XML: prefix = "xml"; break;
        case GUMBO_ATTR_NAMESPACE_XMLNS:
            if (local == "xmlns") return local;  // the default namespace declaration has no prefix
            prefix = "xmlns";
            break;
        default: return local;
    }
    auto* name = static_cast<char*>(arena.allocate(prefix.size() + 1 + local.size()));
    std::memcpy(name, prefix.data(), prefix.size());
    name[prefix.size()] = ':';
    std::memcpy(name + prefix.size() + 1, local.data(), local.size());
    return {name, prefix.size() + 1 + local.size()};
}

// Gumbo parses a fragment into an <html> element holding the nodes; give it the
// shape of a document whose body holds them, as the selector dialect's fragment
// parse does, so that selectors such as "body > p" read the same.
void wrapFragment(GumboNode* document, Arena& arena) {
    GumboVector& top = document->v.document.children;
    GumboNode* html = nullptr;
    for (unsigned i = 0; i < top.length; ++i) {
        auto* node = static_cast<GumboNode*>(top.data[i]);
        if (node->type == GUMBO_NODE_ELEMENT && node->v.element.tag == GUMBO_TAG_HTML) html = node;
    }
    if (!html) return;
    auto makeElement = [&](GumboTag tag) {
        auto* node = static_cast<GumboNode*>(arena.allocate(sizeof(GumboNode)));
        std::memset(node, 0, sizeof(GumboNode));
        node->type = GUMBO_NODE_ELEMENT;
        node->parent = html;
        node->v.element.tag = tag;
        node->v.element.tag_namespace = GUMBO_NAMESPACE_HTML;
        return node;
    };
    GumboNode* head = makeElement(GUMBO_TAG_HEAD);
    GumboNode* body = makeElement(GUMBO_TAG_BODY);
    body->v.element.children = html->v.element.children;  // parents are reset by the index build
    auto** pair = static_cast<void**>(arena.allocate(2 * sizeof(void*)));
    pair[0] = head;
    pair[1] = body;
    html->v.element.children.data = pair;
    html->v.element.children.length = 2;
    html->v.element.children.capacity = 2;
    head->index_within_parent = 0;
    body->index_within_parent = 1;
}

// Why a parser run ended early.
enum class ParserStop { finished, treeTooLarge, assertionFailed };

// Runs the parser with a way out for the arena when the tree outgrows its budget,
// and for the parser's own assertions (below). Nothing here has a destructor, so
// the jump skips no clean-up; gumbo's own state lives in the arena and goes with it.
ParserStop runParser(const GumboOptions* options, const char* data, std::size_t size, std::jmp_buf* escape,
                     GumboOutput*& output) {
    int reason = setjmp(*escape);
    if (reason != 0) {
        assertionEscape = nullptr;
        return reason == 1 ? ParserStop::treeTooLarge : ParserStop::assertionFailed;
    }
    assertionEscape = escape;
    output = gumbo_parse_with_options(options, data, size);
    assertionEscape = nullptr;
    return ParserStop::finished;
}

}  // namespace

/// Resolves references against one base, parsed once: pages read "abs:" attributes
/// by the thousand. The same RFC 3986 resolution as URL::resolve.
class URLResolver {
public:
    explicit URLResolver(std::string base) : text_(std::move(base)) {
        const char* errorPosition = nullptr;
        valid_ = uriParseSingleUriExA(&base_, text_.data(), text_.data() + text_.size(), &errorPosition) ==
                 URI_SUCCESS;
    }
    URLResolver(const URLResolver&) = delete;
    URLResolver& operator=(const URLResolver&) = delete;
    ~URLResolver() {
        if (valid_) uriFreeUriMembersA(&base_);
    }

    /// "" when the reference is not a URI reference or does not resolve.
    std::string resolve(std::string_view reference) const {
        if (!valid_) return {};
        UriUriA relative, result;
        const char* errorPosition = nullptr;
        const char* begin = reference.empty() ? "" : reference.data();
        if (uriParseSingleUriExA(&relative, begin, begin + reference.size(), &errorPosition) != URI_SUCCESS)
            return {};
        std::string out;
        if (uriAddBaseUriExA(&result, &relative, &base_, URI_RESOLVE_STRICTLY) == URI_SUCCESS) {
            int length = 0;
            if (uriToStringCharsRequiredA(&result, &length) == URI_SUCCESS) {
                out.assign(static_cast<std::size_t>(length) + 1, '\0');
                if (uriToStringA(out.data(), &result, length + 1, nullptr) == URI_SUCCESS)
                    out.resize(static_cast<std::size_t>(length));
                else
                    out.clear();
            }
            uriFreeUriMembersA(&result);
        }
        uriFreeUriMembersA(&relative);
        return out;
    }

private:
    std::string text_;
    UriUriA base_;
    bool valid_ = false;
};

HTMLTree::HTMLTree() : arena_(std::make_unique<Arena>()) {}
HTMLTree::~HTMLTree() = default;

std::shared_ptr<const HTMLTree> HTMLTree::parse(std::string_view html, std::string_view baseURL,
                                                bool bodyFragment, const Limits& limits) {
    const std::size_t budget = limits.treeBytesBase + limits.treeBytesPerInputByte * html.size();
    // Every element takes more than 128 bytes of the tree (the parser's node alone
    // does); a body that would create more than that many is refused unparsed.
    HTMLShape shape =
        scanHTMLShape(html, limits.maximumNesting, limits.maximumAttributes, bodyFragment, budget / 128);
    if (shape.deepestNesting > limits.maximumNesting)
        throw HTMLDocumentError::nestingTooDeep(static_cast<std::int64_t>(limits.maximumNesting));
    if (shape.mostAttributes > limits.maximumAttributes)
        throw HTMLDocumentError::tooManyAttributes(static_cast<std::int64_t>(limits.maximumAttributes));
    if (shape.elements > budget / 128) throw HTMLDocumentError::treeTooLarge(static_cast<std::int64_t>(budget));

    std::shared_ptr<HTMLTree> tree(new HTMLTree());
    GumboOptions options = kGumboDefaultOptions;
    options.userdata = tree->arena_.get();
    options.allocator = [](void* arena, std::size_t size) {
        return static_cast<Arena*>(arena)->allocateForParser(size);
    };
    options.deallocator = [](void* arena, void* pointer) { static_cast<Arena*>(arena)->freeForParser(pointer); };
    options.max_errors = 0;
    if (bodyFragment) {
        options.fragment_context = GUMBO_TAG_BODY;
        options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    }
    std::jmp_buf escape;
    tree->arena_->limit(budget, &escape);
    GumboOutput* output = nullptr;
    ParserStop stop = runParser(&options, html.empty() ? "" : html.data(), html.size(), &escape, output);
    tree->arena_->limit(0, nullptr);
    if (stop == ParserStop::treeTooLarge) throw HTMLDocumentError::treeTooLarge(static_cast<std::int64_t>(budget));
    if (stop == ParserStop::assertionFailed) throw HTMLDocumentError::unparsableMarkup();

    if (bodyFragment) wrapFragment(output->document, *tree->arena_);
    // About one element per start tag: "<" counts them, with end tags, from above.
    std::size_t tags = 0;
    // An empty view may hold no pointer at all, which memchr must never see.
    for (const char* p = html.data(), *end = p + html.size();
         p != end && (p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr;
         ++p)
        ++tags;
    tree->expectedElements_ = tags / 2 + 8;
    tree->buildIndex(output->document);
    tree->resolveBase(baseURL);
    return tree;
}

void HTMLTree::buildIndex(const void* documentNode) {
    auto* document = static_cast<GumboNode*>(const_cast<void*>(documentNode));
    struct Frame {
        GumboNode* node;
        std::uint32_t index;
        std::uint32_t nextChild;
        std::uint32_t lastElement;
        std::uint32_t elementCount;
    };
    elements_.clear();
    elements_.reserve(expectedElements_);
    attributes_.reserve(expectedElements_);
    Element root;
    root.node = document;
    root.name = "#root";
    root.tag = documentTag;
    root.flags = 0;
    elements_.push_back(root);
    std::vector<Frame> stack;
    stack.push_back({document, 0, 0, noElement, 0});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        const GumboVector* children = childrenOf(frame.node);
        if (frame.nextChild == children->length) {
            Element& done = elements_[frame.index];
            done.end = static_cast<std::uint32_t>(elements_.size());
            done.childCount = frame.elementCount;
            stack.pop_back();
            continue;
        }
        auto* node = static_cast<GumboNode*>(children->data[frame.nextChild]);
        // Adoption and foster parenting move nodes around; make the links that the
        // walks follow agree with the children lists.
        node->parent = frame.node;
        node->index_within_parent = frame.nextChild;
        ++frame.nextChild;
        if (!isElementNode(node)) continue;

        auto index = static_cast<std::uint32_t>(elements_.size());
        Element element;
        element.node = node;
        element.parent = frame.index;
        element.previousSibling = frame.lastElement;
        element.siblingIndex = frame.elementCount++;
        frame.lastElement = index;
        const GumboElement& source = node->v.element;
        if (source.tag != GUMBO_TAG_UNKNOWN) {
            element.tag = source.tag;
            element.name = gumbo_normalized_tagname(source.tag);
            element.flags = flagsForTag(source.tag);
        } else {
            GumboStringPiece piece = source.original_tag;
            gumbo_tag_from_original_text(&piece);
            auto* name = static_cast<char*>(arena_->allocate(piece.length + 1));
            for (std::size_t i = 0; i < piece.length; ++i) name[i] = text::asciiLower(piece.data[i]);
            element.tag = GUMBO_TAG_UNKNOWN;
            element.name = std::string_view(name, piece.length);
            element.flags = flagsForName(element.name);
        }
        element.attributesBegin = static_cast<std::uint32_t>(attributes_.size());
        for (unsigned i = 0; i < source.attributes.length; ++i) {
            const auto* attribute = static_cast<const GumboAttribute*>(source.attributes.data[i]);
            std::string_view name = attribute->name;
            if (attribute->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) name = qualifiedName(*attribute, *arena_);
            // The parser lower-cases attribute names; duplicates it has already dropped.
            if (name == "class") {
                element.classAttribute = static_cast<std::uint32_t>(attributes_.size());
                bool plain = true;
                for (const char* c = attribute->value; *c && plain; ++c)
                    plain = !(*c >= 'A' && *c <= 'Z') && static_cast<unsigned char>(*c) < 0x80;
                if (plain) {
                    element.flags |= plainClassFlag;
                    std::string_view classes = attribute->value;
                    std::size_t at = 0;
                    while (at < classes.size()) {
                        while (at < classes.size() && isASCIIWhitespace(classes[at])) ++at;
                        std::size_t start = at;
                        while (at < classes.size() && !isASCIIWhitespace(classes[at])) ++at;
                        if (at > start) element.classes |= classBit(classes.substr(start, at - start));
                    }
                } else {
                    element.classes = ~std::uint64_t{0};
                }
            }
            else if (name == "id") element.idAttribute = static_cast<std::uint32_t>(attributes_.size());
            attributes_.push_back({name, attribute->value});
        }
        element.attributesEnd = static_cast<std::uint32_t>(attributes_.size());
        node->v.element.start_pos.offset = index;
        elements_.push_back(element);
        stack.push_back({node, index, 0, noElement, 0});  // `frame` is not used past this point
    }
}

const Attribute* HTMLTree::findAttribute(std::uint32_t index, std::string_view name) const noexcept {
    for (const Attribute& attribute : attributes(index))
        if (text::equalsIgnoringASCIICase(attribute.name, name)) return &attribute;
    return nullptr;
}

void HTMLTree::resolveBase(std::string_view given) {
    if (auto url = URL::parse(given); url && url->isAbsolute()) {
        base_ = std::move(url);
        baseText_ = base_->text();
        resolver_ = std::make_unique<URLResolver>(baseText_);
    }
    for (std::uint32_t i = 0; i < elements_.size(); ++i) {
        if (elements_[i].tag != GUMBO_TAG_BASE || !findAttribute(i, "href")) continue;
        std::string resolved = absoluteURL(i, "href");
        if (resolved.empty()) continue;
        if (auto url = URL::parse(resolved)) {
            base_ = std::move(url);
            baseText_ = std::move(resolved);
            resolver_ = std::make_unique<URLResolver>(baseText_);
            return;
        }
    }
}

std::string HTMLTree::absoluteURL(std::uint32_t index, std::string_view name) const {
    const Attribute* attribute = findAttribute(index, name);
    if (!attribute) return {};
    std::string encoded = percentEncodeFetchedText(text::trimView(attribute->value));
    if (resolver_) return resolver_->resolve(encoded);
    auto url = URL::parse(encoded);
    return url && url->isAbsolute() ? url->text() : std::string();
}

void HTMLTree::text(std::uint32_t index, std::string& out) const {
    out.clear();
    const auto* root = static_cast<const GumboNode*>(elements_[index].node);
    walk(
        root,
        [&](const GumboNode* node) {
            if (isTextNode(node)) {
                const GumboNode* parent = node->parent;
                if (parent && isElementNode(parent) && (elements_[indexOfNode(parent)].flags & dataFlag)) return;
                appendNormalised(out, node->v.text.text);
            } else if (isElementNode(node)) {
                auto flags = elements_[indexOfNode(node)].flags;
                if ((flags & (blockFlag | lineBreakFlag)) && !out.empty() && out.back() != ' ') out.push_back(' ');
            }
        },
        [&](const GumboNode* node) {
            if (node == root || !isElementNode(node)) return;
            if (!(elements_[indexOfNode(node)].flags & blockFlag) || out.empty() || out.back() == ' ') return;
            const GumboVector* siblings = childrenOf(node->parent);
            std::size_t next = node->index_within_parent + 1;
            if (next >= siblings->length) return;
            const GumboNode* following = child(siblings, next);
            if (isTextNode(following) ||
                (isElementNode(following) && !(elements_[indexOfNode(following)].flags & formatAsBlockFlag)))
                out.push_back(' ');
        });
    trimTrailingSpaces(out);
}

void HTMLTree::ownText(std::uint32_t index, std::string& out) const {
    out.clear();
    const Element& element = elements_[index];
    if (element.flags & dataFlag) return;
    const GumboVector* children = childrenOf(static_cast<const GumboNode*>(element.node));
    for (unsigned i = 0; i < children->length; ++i) {
        const GumboNode* node = child(children, i);
        if (isTextNode(node)) {
            appendNormalised(out, node->v.text.text);
        } else if (isElementNode(node) && (elements_[indexOfNode(node)].flags & lineBreakFlag)) {
            if (!out.empty() && out.back() != ' ') out.push_back(' ');
        }
    }
    trimTrailingSpaces(out);
}

void HTMLTree::data(std::uint32_t index, std::string& out) const {
    out.clear();
    walk(
        static_cast<const GumboNode*>(elements_[index].node),
        [&](const GumboNode* node) {
            if (node->type == GUMBO_NODE_COMMENT || node->type == GUMBO_NODE_CDATA) {
                out += node->v.text.text;
            } else if (isTextNode(node)) {
                const GumboNode* parent = node->parent;
                if (parent && isElementNode(parent) && (elements_[indexOfNode(parent)].flags & dataFlag))
                    out += node->v.text.text;
            }
        },
        [](const GumboNode*) {});
}

bool HTMLTree::hasNoContent(std::uint32_t index) const noexcept {
    const Element& element = elements_[index];
    if (element.end > index + 1) return false;  // has an element child
    const GumboVector* children = childrenOf(static_cast<const GumboNode*>(element.node));
    for (unsigned i = 0; i < children->length; ++i) {
        const GumboNode* node = child(children, i);
        if (!isTextNode(node)) continue;
        if (element.flags & dataFlag) {
            if (node->v.text.text[0] != '\0') return false;
        } else if (!isBlank(node->v.text.text)) {
            return false;
        }
    }
    return true;
}

void HTMLTree::buildTypePositions() const {
    std::call_once(typePositionsOnce_, [this] {
        const auto n = elements_.size();
        typePositions_.assign(n, 0);
        typePositionsFromEnd_.assign(n, 0);
        std::unordered_map<std::string_view, std::uint32_t> counts;
        for (std::uint32_t parent = 0; parent < n; ++parent) {
            if (elements_[parent].childCount == 0) continue;
            counts.clear();
            for (std::uint32_t c = parent + 1; c != noElement; c = nextSibling(c))
                typePositions_[c] = ++counts[elements_[c].name];
            for (std::uint32_t c = parent + 1; c != noElement; c = nextSibling(c))
                typePositionsFromEnd_[c] = counts[elements_[c].name] - typePositions_[c] + 1;
        }
    });
}

std::uint32_t HTMLTree::typePosition(std::uint32_t index) const {
    buildTypePositions();
    return typePositions_[index];
}

std::uint32_t HTMLTree::typePositionFromEnd(std::uint32_t index) const {
    buildTypePositions();
    return typePositionsFromEnd_[index];
}

}  // namespace karvel::html

// The system's gumbo is built with its assertions on, and some malformed markup
// trips them (a CDATA section in foreign content inside a table, for one): the
// default handler would end the program on a fetched page. This one, which the
// parser's calls reach in place of the C library's, abandons the parse instead
// when the failing assertion is the parser's; any other ends the program as usual.
extern "C" void __assert_fail(const char* assertion, const char* file, unsigned int line,
                              const char* function) noexcept {
    if (std::jmp_buf* escape = karvel::html::assertionEscape) std::longjmp(*escape, 2);
    std::fprintf(stderr, "%s:%u: %s: Assertion `%s' failed.\n", file, line, function, assertion);
    std::abort();
}
