#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace karvel {

namespace html {
class HTMLTree;
}
namespace css {
struct Selector;
}

/// A CSS selector in the dialect of the Kotlin sources that definitions come from
/// (jsoup's), compiled once and run on any number of elements. The grammar and the
/// supported pseudo-classes are listed at the top of CSSSelector.cpp.
///
/// A compiled selector is immutable; share it between calls on one thread.
class CSSSelector {
public:
    /// Throws HTMLDocumentError::invalidSelector carrying the whole text.
    static CSSSelector compile(std::string_view text);
    /// As compile, reusing the selectors this thread has already compiled.
    static CSSSelector cached(std::string_view text);

    const std::string& text() const noexcept;

    /// Appends the elements of `tree` among `root` and its descendants that match,
    /// in document order, each once; stops after the first when `firstOnly`.
    /// (The engine behind HTMLElement::select.)
    void select(const html::HTMLTree& tree, std::uint32_t root, std::vector<std::uint32_t>& out,
                bool firstOnly) const;
    /// The first element select would give; html::noElement when none matches.
    std::uint32_t selectFirst(const html::HTMLTree& tree, std::uint32_t root) const;
    /// Whether `element` (inside the subtree of `root`) matches.
    bool matches(const html::HTMLTree& tree, std::uint32_t root, std::uint32_t element) const;

private:
    explicit CSSSelector(std::shared_ptr<const css::Selector> selector) : selector_(std::move(selector)) {}
    std::shared_ptr<const css::Selector> selector_;
};

}  // namespace karvel
