/*
 * Renders each publisher enrollment error as short text: the kind's name, followed by the schema
 * version or by the actual and maximum sizes for the kinds that carry them.
 */
#include "distribution/PublisherEnrollmentError.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string PublisherEnrollmentError::description() const {
    switch (kind_) {
    case Kind::unsupportedSchema: return TextualForm("unsupportedSchema").value(TextualForm::integer(first_)).str();
    case Kind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(first_))
            .labelled("maximum", TextualForm::integer(second_))
            .str();
    case Kind::invalidDescriptor: return "invalidDescriptor";
    case Kind::invalidKeyID: return "invalidKeyID";
    case Kind::invalidPublicKey: return "invalidPublicKey";
    case Kind::invalidImportURL: return "invalidImportURL";
    }
    // Reached only for a value outside the enumeration, which then reads as invalidDescriptor.
    return "invalidDescriptor";
}

}  // namespace karvel
