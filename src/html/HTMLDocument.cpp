/*
 * Thin value types over one shared, read-only html::HTMLTree. parse and parseBodyFragment build
 * the tree under fixed limits. An HTMLElement is a tree pointer plus an index into it, and an
 * HTMLSelection is a tree pointer plus the matched indices in document order. Text-form selectors
 * compile through the per-thread CSSSelector cache, and each element and selection copies the
 * shared pointer, which keeps the tree alive.
 */
#include "html/HTMLDocument.h"

#include "html/HTMLTree.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Both parse forms pass these same limits, built from HTMLDocument's constants.
constexpr html::HTMLTree::Limits limits{HTMLDocument::maximumNesting, HTMLDocument::maximumAttributes,
                                        HTMLDocument::treeBytesBase, HTMLDocument::treeBytesPerInputByte};

}  // namespace

HTMLDocument HTMLDocument::parse(std::string_view html, std::string_view baseURL) {
    // The false argument parses a whole page; parseBodyFragment passes true.
    return HTMLDocument(html::HTMLTree::parse(html, baseURL, false, limits));
}

HTMLDocument HTMLDocument::parseBodyFragment(std::string_view html, std::string_view baseURL) {
    return HTMLDocument(html::HTMLTree::parse(html, baseURL, true, limits));
}

// Index 0 is the document element itself.
HTMLElement HTMLDocument::root() const { return HTMLElement(tree_, 0); }

const std::string& HTMLDocument::baseURL() const noexcept { return tree_->baseText(); }

HTMLSelection HTMLDocument::select(const CSSSelector& selector) const { return root().select(selector); }

HTMLSelection HTMLDocument::select(std::string_view selector) const { return root().select(selector); }

std::string HTMLDocument::text() const { return root().text(); }

std::string_view HTMLElement::tagName() const noexcept { return (*tree_)[index_].name; }

bool HTMLElement::isDocument() const noexcept { return (*tree_)[index_].tag == html::documentTag; }

namespace {

bool hasAbsolutePrefix(std::string_view name) noexcept {
    // Needs a fourth character ':' and "abs" in any case. For example, "ABS:href" gives true,
    // while "abs" (size 3) and "abx:href" give false.
    if (name.size() < 4 || name[3] != ':') return false;
    for (int i = 0; i < 3; ++i) {
        if (text::asciiLower(name[i]) != "abs"[i]) return false;
    }
    return true;
}

}  // namespace

std::string HTMLElement::attribute(std::string_view name) const {
    if (name.empty()) throw HTMLDocumentError::invalidAttributeName(std::string(name));
    const html::Attribute* literal = tree_->findAttribute(index_, name);
    if (!hasAbsolutePrefix(name)) return literal ? std::string(literal->value) : std::string();
    // A literal attribute named with the full "abs:…" text wins when it is not empty.
    if (literal && !literal->value.empty()) return std::string(literal->value);
    std::string_view key = name.substr(4);
    // "abs:" alone throws, carrying the empty key.
    if (key.empty()) throw HTMLDocumentError::invalidAttributeName(std::string(key));
    return tree_->absoluteURL(index_, key);
}

bool HTMLElement::hasAttribute(std::string_view name) const {
    if (name.empty()) return false;
    if (hasAbsolutePrefix(name)) {
        std::string_view key = name.substr(4);
        // For "abs:" names, the result is true when the rest names an attribute that resolves to a
        // non-empty URL. Otherwise the lookup falls through, so an attribute literally named
        // "abs:x" still counts.
        if (!key.empty() && tree_->findAttribute(index_, key) && !tree_->absoluteURL(index_, key).empty())
            return true;
    }
    return tree_->findAttribute(index_, name) != nullptr;
}

std::string HTMLElement::text() const {
    std::string out;
    tree_->text(index_, out);
    return out;
}

std::string HTMLElement::ownText() const {
    std::string out;
    tree_->ownText(index_, out);
    return out;
}

std::string HTMLElement::data() const {
    std::string out;
    tree_->data(index_, out);
    return out;
}

HTMLSelection HTMLElement::select(const CSSSelector& selector) const {
    HTMLSelection selection;
    selection.tree_ = tree_;
    // firstOnly is false, so every match in the subtree is collected.
    selector.select(*tree_, index_, selection.indices_, false);
    return selection;
}

// Repeated text selectors on one thread skip recompiling.
HTMLSelection HTMLElement::select(std::string_view selector) const { return select(CSSSelector::cached(selector)); }

std::optional<HTMLElement> HTMLElement::selectFirst(const CSSSelector& selector) const {
    std::uint32_t found = selector.selectFirst(*tree_, index_);
    if (found == html::noElement) return std::nullopt;
    return HTMLElement(tree_, found);
}

std::optional<HTMLElement> HTMLElement::selectFirst(std::string_view selector) const {
    return selectFirst(CSSSelector::cached(selector));
}

std::optional<HTMLElement> HTMLElement::parent() const {
    std::uint32_t parent = (*tree_)[index_].parent;
    if (parent == html::noElement) return std::nullopt;
    return HTMLElement(tree_, parent);
}

std::vector<HTMLElement> HTMLElement::children() const {
    std::vector<HTMLElement> result;
    const html::Element& element = (*tree_)[index_];
    result.reserve(element.childCount);
    // An end greater than index_ + 1 is taken to mean a child sits at index_ + 1; its siblings are
    // then followed until noElement.
    if (element.end > index_ + 1)
        for (std::uint32_t c = index_ + 1; c != html::noElement; c = tree_->nextSibling(c)) result.push_back(HTMLElement(tree_, c));
    return result;
}

std::optional<HTMLElement> HTMLSelection::first() const {
    if (indices_.empty()) return std::nullopt;
    return HTMLElement(tree_, indices_.front());
}

// indices_.at throws std::out_of_range for a position past size().
HTMLElement HTMLSelection::operator[](std::size_t position) const { return HTMLElement(tree_, indices_.at(position)); }

std::vector<HTMLElement> HTMLSelection::list() const {
    std::vector<HTMLElement> result;
    result.reserve(indices_.size());
    for (std::uint32_t index : indices_) result.push_back(HTMLElement(tree_, index));
    return result;
}

}  // namespace karvel
