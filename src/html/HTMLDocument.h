#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/CSSSelector.h"
#include "html/HTMLDocumentError.h"

namespace karvel {

namespace html {
class HTMLTree;
}

class HTMLElement;
class HTMLSelection;

/// A parsed HTML page or body fragment. The parsed tree is shared and reference
/// counted: the document value, its elements and selections all keep it alive, so an
/// element stays valid after the document value is gone. Read it from one thread.
class HTMLDocument {
public:
    /// Deepest element nesting parsed; deeper bodies are refused before the parser
    /// runs, because its tree building slows down quadratically with depth.
    static constexpr std::size_t maximumNesting = 4096;
    /// Most attributes on one tag; the parser's work per tag grows with their square.
    static constexpr std::size_t maximumAttributes = 256;
    /// The parsed tree may take 256 MiB plus 64 bytes per input byte (a flat page
    /// takes about 33); past that the body is refused rather than exhausting memory.
    static constexpr std::size_t treeBytesBase = 256u << 20;
    static constexpr std::size_t treeBytesPerInputByte = 64;

    /// Parses a whole page from UTF-8 text. The base URL is `baseURL` (absolute URL
    /// text, or "" for none), replaced by the first <base href> resolved against it.
    /// Throws HTMLDocumentError (nestingTooDeep, tooManyAttributes, treeTooLarge)
    /// for bodies beyond the limits above.
    static HTMLDocument parse(std::string_view html, std::string_view baseURL = {});
    /// Parses a fragment as the contents of <body> in an otherwise empty document.
    /// Throws as parse does.
    static HTMLDocument parseBodyFragment(std::string_view html, std::string_view baseURL = {});

    /// The document itself as an element (tag name "#root").
    HTMLElement root() const;
    /// The effective base URL text; "" when there is none.
    const std::string& baseURL() const noexcept;

    /// Shorthands for root().select(…) and root().text().
    HTMLSelection select(const CSSSelector& selector) const;
    HTMLSelection select(std::string_view selector) const;
    std::string text() const;

private:
    explicit HTMLDocument(std::shared_ptr<const html::HTMLTree> tree) : tree_(std::move(tree)) {}
    std::shared_ptr<const html::HTMLTree> tree_;
};

/// One element of a parsed document (the document itself counts as one).
class HTMLElement {
public:
    /// Lower-case tag name: "div", "script", an unknown tag as written lower-cased;
    /// "#root" for the document.
    std::string_view tagName() const noexcept;
    bool isDocument() const noexcept;

    /// The attribute's value, "" when absent. Names ignore ASCII case. A name that
    /// begins "abs:" (any case): the attribute of that full name when it is not empty,
    /// else the attribute named by the rest, trimmed and resolved against the base
    /// URL; "" when it is missing, or relative with no usable base.
    /// Throws HTMLDocumentError::invalidAttributeName("") for "" and "abs:".
    std::string attribute(std::string_view name) const;
    /// Whether attribute(name) has something to read ("abs:" names: a resolvable URL).
    bool hasAttribute(std::string_view name) const;

    /// Text of the element and its descendants: no script or style data, no
    /// comments; white space runs (and U+00A0) as one space, U+200B and U+00AD
    /// dropped, a space at block boundaries and <br>; trimmed.
    std::string text() const;
    /// The same for the element's own text children only.
    std::string ownText() const;
    /// Raw contents of the data nodes below the element (a script's source, line
    /// breaks kept), and of comments.
    std::string data() const;

    /// Elements among this one and its descendants that match, in document order,
    /// each once. The text forms compile through CSSSelector::cached and throw
    /// HTMLDocumentError::invalidSelector.
    HTMLSelection select(const CSSSelector& selector) const;
    HTMLSelection select(std::string_view selector) const;
    /// The first element select would give, found without collecting the rest.
    std::optional<HTMLElement> selectFirst(const CSSSelector& selector) const;
    std::optional<HTMLElement> selectFirst(std::string_view selector) const;

    std::optional<HTMLElement> parent() const;
    std::vector<HTMLElement> children() const;

    /// The same element of the same parsed tree.
    bool operator==(const HTMLElement& other) const noexcept {
        return tree_ == other.tree_ && index_ == other.index_;
    }

private:
    friend class HTMLDocument;
    friend class HTMLSelection;
    HTMLElement(std::shared_ptr<const html::HTMLTree> tree, std::uint32_t index)
        : tree_(std::move(tree)), index_(index) {}

    std::shared_ptr<const html::HTMLTree> tree_;
    std::uint32_t index_ = 0;
};

/// The result of a select: elements in document order, without duplicates.
class HTMLSelection {
public:
    bool empty() const noexcept { return indices_.empty(); }
    std::size_t size() const noexcept { return indices_.size(); }
    std::optional<HTMLElement> first() const;
    HTMLElement operator[](std::size_t position) const;
    /// The selection as a list of elements.
    std::vector<HTMLElement> list() const;

    class Iterator {
    public:
        using value_type = HTMLElement;
        using difference_type = std::ptrdiff_t;
        Iterator() = default;
        HTMLElement operator*() const { return HTMLElement(*tree_, *position_); }
        Iterator& operator++() {
            ++position_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator old = *this;
            ++position_;
            return old;
        }
        bool operator==(const Iterator& other) const noexcept { return position_ == other.position_; }

    private:
        friend class HTMLSelection;
        Iterator(const std::shared_ptr<const html::HTMLTree>* tree, const std::uint32_t* position)
            : tree_(tree), position_(position) {}
        const std::shared_ptr<const html::HTMLTree>* tree_ = nullptr;
        const std::uint32_t* position_ = nullptr;
    };
    Iterator begin() const& noexcept { return Iterator(&tree_, indices_.data()); }
    Iterator end() const& noexcept { return Iterator(&tree_, indices_.data() + indices_.size()); }
    // Iterators point into the selection, so one taken from a temporary would
    // dangle at the end of the statement. A range-for over a temporary still
    // works: the loop names the selection and keeps it alive.
    Iterator begin() const&& = delete;
    Iterator end() const&& = delete;

private:
    friend class HTMLElement;
    std::shared_ptr<const html::HTMLTree> tree_;
    std::vector<std::uint32_t> indices_;
};

}  // namespace karvel
