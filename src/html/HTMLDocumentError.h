#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// The one error of the HTML layer: a selector it cannot read, an empty attribute
/// name, or a body the parser would take unreasonable time or memory on.
class HTMLDocumentError : public Error {
public:
    enum class Kind {
        invalidSelector,
        invalidAttributeName,
        nestingTooDeep,
        tooManyAttributes,
        treeTooLarge,
        unparsableMarkup
    };

    static HTMLDocumentError invalidSelector(std::string selector);
    static HTMLDocumentError invalidAttributeName(std::string name);
    /// Elements would nest deeper than `maximum`.
    static HTMLDocumentError nestingTooDeep(std::int64_t maximum);
    /// One tag carries more than `maximum` attributes.
    static HTMLDocumentError tooManyAttributes(std::int64_t maximum);
    /// The parsed tree would take more than `maximum` bytes (markup that makes the
    /// parser re-open formatting elements over and over).
    static HTMLDocumentError treeTooLarge(std::int64_t maximum);
    /// The parser gave up on the markup (one of its own consistency checks failed).
    static HTMLDocumentError unparsableMarkup();

    Kind kind() const noexcept { return kind_; }
    /// The selector or attribute name the error is about; empty for the others.
    const std::string& text() const noexcept { return text_; }
    std::int64_t maximum() const noexcept { return maximum_; }

    /// `invalidSelector("div[")`, `invalidAttributeName("")`, `nestingTooDeep(maximum: 4096)`,
    /// `tooManyAttributes(maximum: 256)`, `treeTooLarge(maximum: 805306368)`, `unparsableMarkup`.
    std::string description() const override;
    /// The form used when the error is nested in another error's description:
    /// `DocumentParsing.HTMLDocumentError.invalidSelector("div[")`.
    std::string qualifiedDescription() const;

    bool operator==(const HTMLDocumentError& other) const noexcept {
        return kind_ == other.kind_ && text_ == other.text_ && maximum_ == other.maximum_;
    }

private:
    HTMLDocumentError(Kind kind, std::string text, std::int64_t maximum)
        : kind_(kind), text_(std::move(text)), maximum_(maximum) {}

    Kind kind_;
    std::string text_;
    std::int64_t maximum_ = 0;
};

}  // namespace karvel
