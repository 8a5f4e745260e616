/*
 * Builds the HTML layer's errors through named factories and renders them as text. Each factory
 * sets the kind plus either the offending text or a numeric maximum, and leaves the other field
 * empty or zero. description() and qualifiedDescription() format those fields through TextualForm.
 */
#include "html/HTMLDocumentError.h"

#include "platform/TextualForm.h"

namespace karvel {

HTMLDocumentError HTMLDocumentError::invalidSelector(std::string selector) {
    // The maximum stays 0 for the text kinds, so operator== between two such errors differs only
    // by kind and text.
    return HTMLDocumentError(Kind::invalidSelector, std::move(selector), 0);
}

HTMLDocumentError HTMLDocumentError::invalidAttributeName(std::string name) {
    return HTMLDocumentError(Kind::invalidAttributeName, std::move(name), 0);
}

HTMLDocumentError HTMLDocumentError::nestingTooDeep(std::int64_t maximum) {
    // The text stays empty for the limit kinds, so they compare by kind and maximum alone.
    return HTMLDocumentError(Kind::nestingTooDeep, std::string(), maximum);
}

HTMLDocumentError HTMLDocumentError::tooManyAttributes(std::int64_t maximum) {
    return HTMLDocumentError(Kind::tooManyAttributes, std::string(), maximum);
}

HTMLDocumentError HTMLDocumentError::treeTooLarge(std::int64_t maximum) {
    return HTMLDocumentError(Kind::treeTooLarge, std::string(), maximum);
}

HTMLDocumentError HTMLDocumentError::unparsableMarkup() {
    return HTMLDocumentError(Kind::unparsableMarkup, std::string(), 0);
}

std::string HTMLDocumentError::description() const {
    // Text kinds add their text quoted as a bare value; limit kinds add a labelled integer. For
    // example, nestingTooDeep with 4096 renders as nestingTooDeep(maximum: 4096).
    switch (kind_) {
        case Kind::invalidSelector:
            return TextualForm("invalidSelector").value(TextualForm::quoted(text_)).str();
        case Kind::invalidAttributeName:
            return TextualForm("invalidAttributeName").value(TextualForm::quoted(text_)).str();
        case Kind::nestingTooDeep:
            return TextualForm("nestingTooDeep").labelled("maximum", TextualForm::integer(maximum_)).str();
        case Kind::tooManyAttributes:
            return TextualForm("tooManyAttributes").labelled("maximum", TextualForm::integer(maximum_)).str();
        case Kind::treeTooLarge:
            return TextualForm("treeTooLarge").labelled("maximum", TextualForm::integer(maximum_)).str();
        case Kind::unparsableMarkup: return TextualForm("unparsableMarkup").str();
    }
    // Reached only for a kind value outside the listed enumerators, and yields an empty string.
    return {};
}

std::string HTMLDocumentError::qualifiedDescription() const {
    return TextualForm::qualified("DocumentParsing", "HTMLDocumentError", description());
}

}  // namespace karvel
