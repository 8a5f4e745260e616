/*
 * Renders a package-authoring error. The size cases share one form with labelled actual and
 * maximum integers, and the algorithm case quotes the rejected name. The implementation case shows
 * a qualified enum value, and the rest are bare names.
 */
#include "packaging/SourcePackageAuthoringError.h"

#include "platform/TextualForm.h"

namespace karvel {

namespace {

// For example, actual 9000 and maximum 8192 give a form named as passed, with labels actual 9000
// and maximum 8192. Internal linkage keeps this separate from the same-named helper in
// SourcePackageError.cpp.
std::string sizedForm(std::string_view name, std::int64_t actual, std::int64_t maximum) {
    return TextualForm(name)
        .labelled("actual", TextualForm::integer(actual))
        .labelled("maximum", TextualForm::integer(maximum))
        .str();
}

}  // namespace

std::string SourcePackageAuthoringError::description() const {
    switch (kind_) {
    case Kind::unsupportedSignatureAlgorithm:
        return TextualForm("unsupportedSignatureAlgorithm")
            .value(TextualForm::quoted(algorithm_))
            .str();
    case Kind::unsupportedImplementation:
        return TextualForm("unsupportedImplementation")
            .value(TextualForm::qualified("SourceAPI", "SourceImplementation",
                                          rawValue(implementation_)))
            .str();
    case Kind::payloadTooLarge: return sizedForm("payloadTooLarge", actual_, maximum_);
    case Kind::iconTooLarge: return sizedForm("iconTooLarge", actual_, maximum_);
    case Kind::filtersTooLarge: return sizedForm("filtersTooLarge", actual_, maximum_);
    case Kind::manifestTooLarge: return sizedForm("manifestTooLarge", actual_, maximum_);
    case Kind::archiveTooLarge: return sizedForm("archiveTooLarge", actual_, maximum_);
    case Kind::invalidPrivateKey: return "invalidPrivateKey";
    case Kind::outputAlreadyExists: return "outputAlreadyExists";
    case Kind::outputNotRegularFile: return "outputNotRegularFile";
    case Kind::archiveCreationFailed: return "archiveCreationFailed";
    }
    // Reached only for a value outside the enumerators.
    return "archiveCreationFailed";
}

}  // namespace karvel
