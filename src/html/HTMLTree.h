#pragma once

// Internal to the HTML layer: the parsed tree behind HTMLDocument and the index the
// selector engine walks. Nothing outside src/html/HTML*.cpp and CSS*.cpp uses it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/URL.h"

namespace karvel::html {

inline constexpr std::uint32_t noElement = 0xFFFFFFFFu;
/// Element::flags bit: the class attribute holds no upper-case or non-ASCII letters,
/// so a class is found by a plain substring search.
inline constexpr std::uint8_t plainClassFlag = 16;

/// One bit per class name, for Element::classes: a selector's class is looked for
/// only in elements whose bits include its bit.
inline std::uint64_t classBit(std::string_view lowerCaseName) noexcept {
    std::uint64_t h = 1469598103934665603ull;
    for (char c : lowerCaseName) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return std::uint64_t{1} << (h >> 58);
}

/// The parser's code for a lower-case tag name; `unknownTag` for names it does not
/// know, which are then compared by name.
int tagCode(std::string_view lowerCaseName) noexcept;
extern const int unknownTag;
extern const int documentTag;

struct Attribute {
    std::string_view name;   // as the parser gives it (lower-case for HTML elements)
    std::string_view value;
};

/// One element, in document order. Descendants of element i are exactly the
/// elements i+1 … end-1, so a selection is one forward scan of a range.
struct Element {
    const void* node = nullptr;   // the parser's node
    std::string_view name;        // lower-case tag name; "#root" for the document
    int tag = 0;                  // tagCode(name), or documentTag
    std::uint8_t flags = 0;       // text layout of the tag (HTMLTree.cpp)
    std::uint32_t parent = noElement;
    std::uint32_t end = 0;
    std::uint32_t previousSibling = noElement;  // previous element sibling
    std::uint32_t siblingIndex = 0;             // among the parent's element children
    std::uint32_t childCount = 0;               // element children
    std::uint32_t attributesBegin = 0;
    std::uint32_t attributesEnd = 0;
    std::uint32_t classAttribute = noElement;  // index into the attributes, for class and id
    std::uint32_t idAttribute = noElement;      // selectors on every element
    std::uint64_t classes = 0;  // classBit of each class, lower-cased; all bits when not plain ASCII
};

class Arena;
class URLResolver;

/// A parsed document: the parser's nodes (kept in one arena, freed at once) and the
/// element index over them. Immutable after parsing apart from lazily built indexes.
class HTMLTree {
public:
    ~HTMLTree();
    HTMLTree(const HTMLTree&) = delete;
    HTMLTree& operator=(const HTMLTree&) = delete;

    /// What the parser is given to work on; bodies beyond these are refused.
    struct Limits {
        std::size_t maximumNesting = 0;
        std::size_t maximumAttributes = 0;
        /// The tree may take treeBytesBase + treeBytesPerInputByte × input length.
        std::size_t treeBytesBase = 0;
        std::size_t treeBytesPerInputByte = 0;
    };

    /// Throws HTMLDocumentError::nestingTooDeep, tooManyAttributes or treeTooLarge.
    static std::shared_ptr<const HTMLTree> parse(std::string_view html, std::string_view baseURL,
                                                 bool bodyFragment, const Limits& limits);

    const std::vector<Element>& elements() const noexcept { return elements_; }
    const Element& operator[](std::uint32_t index) const noexcept { return elements_[index]; }

    std::uint32_t nextSibling(std::uint32_t index) const noexcept {
        const Element& e = elements_[index];
        if (e.parent == noElement) return noElement;
        return e.end < elements_[e.parent].end ? e.end : noElement;
    }

    std::span<const Attribute> attributes(std::uint32_t index) const noexcept {
        const Element& e = elements_[index];
        return {attributes_.data() + e.attributesBegin, e.attributesEnd - e.attributesBegin};
    }
    /// The attribute of that name (ASCII letters compared in any case), or nullptr.
    const Attribute* findAttribute(std::uint32_t index, std::string_view name) const noexcept;
    const Attribute* classAttribute(std::uint32_t index) const noexcept {
        std::uint32_t a = elements_[index].classAttribute;
        return a == noElement ? nullptr : &attributes_[a];
    }
    const Attribute* idAttribute(std::uint32_t index) const noexcept {
        std::uint32_t a = elements_[index].idAttribute;
        return a == noElement ? nullptr : &attributes_[a];
    }

    /// The effective base URL: the given one, or the first <base href> resolved against it.
    const std::optional<URL>& base() const noexcept { return base_; }
    const std::string& baseText() const noexcept { return baseText_; }

    /// The attribute `name` resolved against the base; "" when it is missing or
    /// relative with no usable base.
    std::string absoluteURL(std::uint32_t index, std::string_view name) const;

    /// Text of the element and its descendants, whitespace normalised and trimmed;
    /// `out` is replaced.
    void text(std::uint32_t index, std::string& out) const;
    /// Text of the element's own text children (and a space per <br>), normalised.
    void ownText(std::uint32_t index, std::string& out) const;
    /// Raw contents of the data nodes (script and style text, comments) below the element.
    void data(std::uint32_t index, std::string& out) const;
    /// No element children and no text but white space (comments allowed).
    bool hasNoContent(std::uint32_t index) const noexcept;

    /// 1-based position among the element siblings of the same name, from the
    /// front and from the back.
    std::uint32_t typePosition(std::uint32_t index) const;
    std::uint32_t typePositionFromEnd(std::uint32_t index) const;

private:
    HTMLTree();
    void buildIndex(const void* documentNode);
    void resolveBase(std::string_view given);
    void buildTypePositions() const;

    std::unique_ptr<Arena> arena_;
    std::size_t expectedElements_ = 0;
    std::vector<Element> elements_;
    std::vector<Attribute> attributes_;
    std::optional<URL> base_;
    std::string baseText_;
    std::unique_ptr<URLResolver> resolver_;  // the base, parsed once for every abs: read

    mutable std::once_flag typePositionsOnce_;
    mutable std::vector<std::uint32_t> typePositions_;
    mutable std::vector<std::uint32_t> typePositionsFromEnd_;
};

}  // namespace karvel::html
