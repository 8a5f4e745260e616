/*
 * Renders each signature error kind as a short text. Kinds that carry data add it as a quoted text
 * or an integer, with labels when there are two values. The rest are just their kind name.
 */
#include "distribution/RepositorySignatureError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string RepositorySignatureError::description() const {
    // Local copies of the two formatters keep each case short.
    const auto quoted = TextualForm::quoted;
    const auto integer = TextualForm::integer;
    switch (kind_) {
    case Kind::unsupportedEnvelopeVersion:
        return TextualForm("unsupportedEnvelopeVersion").value(integer(firstNumber_)).str();
    case Kind::repositoryIdentityMismatch:
        return TextualForm("repositoryIdentityMismatch")
            .labelled("expected", quoted(firstText_))
            .labelled("actual", quoted(secondText_))
            .str();
    // The two numbers are the byte counts given to payloadTooLarge, actual first and maximum
    // second. Example: a 600-byte payload under a 500-byte limit prints actual 600 and maximum
    // 500.
    case Kind::payloadTooLarge:
        return TextualForm("payloadTooLarge")
            .labelled("actual", integer(firstNumber_))
            .labelled("maximum", integer(secondNumber_))
            .str();
    case Kind::requiredKeyMismatch:
        return TextualForm("requiredKeyMismatch")
            .labelled("expected", quoted(firstText_))
            .labelled("actual", quoted(secondText_))
            .str();
    case Kind::unsupportedSignatureAlgorithm:
        return TextualForm("unsupportedSignatureAlgorithm").value(quoted(firstText_)).str();
    case Kind::untrustedSigningKey:
        // Both key kinds show the single identifier they were made with, which is held in
        // firstText_.
        return TextualForm("untrustedSigningKey").value(quoted(firstText_)).str();
    case Kind::invalidSigningKey:
        return TextualForm("invalidSigningKey").value(quoted(firstText_)).str();
    case Kind::invalidEnvelope: return "invalidEnvelope";
    case Kind::invalidRepositoryID: return "invalidRepositoryID";
    case Kind::invalidKeyID: return "invalidKeyID";
    case Kind::invalidSignatureEncoding: return "invalidSignatureEncoding";
    case Kind::trustedKeyStoreUnavailable: return "trustedKeyStoreUnavailable";
    case Kind::invalidSignature: return "invalidSignature";
    case Kind::invalidPrivateKey: return "invalidPrivateKey";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast. It falls back
    // to the plain invalidEnvelope text.
    return "invalidEnvelope";
}

}  // namespace karvel
