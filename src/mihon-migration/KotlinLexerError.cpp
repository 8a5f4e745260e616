/*
 * Renders each lexer error as its kind name followed by the labelled values that kind carries,
 * built with `TextualForm`.
 */
#include "mihon-migration/KotlinLexerError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string KotlinLexerError::description() const {
    switch (kind_) {
    // `first_` holds the byte count here, but a line number in the unterminated cases, so its
    // label differs by kind.
    case Kind::inputTooLarge:
        return TextualForm("inputTooLarge")
            .labelled("actual", TextualForm::integer(first_))
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::tooManyTokens:
        return TextualForm("tooManyTokens").labelled("maximum", TextualForm::integer(maximum_)).str();
    case Kind::unterminatedString:
        return TextualForm("unterminatedString").labelled("line", TextualForm::integer(first_)).str();
    case Kind::unterminatedComment:
        return TextualForm("unterminatedComment").labelled("line", TextualForm::integer(first_)).str();
    }
    // Reached only if `kind_` holds a value outside the four enumerators.
    return "unknown";
}

}  // namespace karvel
