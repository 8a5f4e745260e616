/*
 * Renders a package load or verification error: the name comes from the Kind, then the case's
 * payload is attached. That payload is a labelled actual and maximum for size cases, or a quoted
 * name for algorithm, key and archive-entry cases. It can also be a qualified implementation
 * value, or nothing. Two private helpers hold the size and name shapes.
 */
#include "packaging/SourcePackageError.h"

#include "platform/TextualForm.h"

namespace karvel {

namespace {

// Same shape as the authoring error's helper; each file keeps its own copy with internal linkage.
std::string sizedForm(std::string_view name, std::int64_t actual, std::int64_t maximum) {
    return TextualForm(name)
        .labelled("actual", TextualForm::integer(actual))
        .labelled("maximum", TextualForm::integer(maximum))
        .str();
}

// Here payload is the text to quote, taken from name_, not a package payload.
std::string namedForm(std::string_view name, const std::string& payload) {
    return TextualForm(name).value(TextualForm::quoted(payload)).str();
}

}  // namespace

std::string SourcePackageError::description() const {
    switch (kind_) {
    case Kind::payloadTooLarge: return sizedForm("payloadTooLarge", actual_, maximum_);
    case Kind::unsupportedImplementation:
        return TextualForm("unsupportedImplementation")
            .value(TextualForm::qualified("SourceAPI", "SourceImplementation",
                                          rawValue(implementation_)))
            .str();
    case Kind::iconTooLarge: return sizedForm("iconTooLarge", actual_, maximum_);
    case Kind::filtersTooLarge: return sizedForm("filtersTooLarge", actual_, maximum_);
    case Kind::unsupportedSignatureAlgorithm:
        return namedForm("unsupportedSignatureAlgorithm", name_);
    case Kind::untrustedSigningKey: return namedForm("untrustedSigningKey", name_);
    case Kind::invalidSigningKey: return namedForm("invalidSigningKey", name_);
    case Kind::archiveTooLarge: return sizedForm("archiveTooLarge", actual_, maximum_);
    // Only the limit is shown; the factory stores actual as 0 and it is left out.
    case Kind::tooManyArchiveEntries:
        return TextualForm("tooManyArchiveEntries")
            .labelled("maximum", TextualForm::integer(maximum_))
            .str();
    case Kind::unexpectedArchiveEntry: return namedForm("unexpectedArchiveEntry", name_);
    case Kind::duplicateArchiveEntry: return namedForm("duplicateArchiveEntry", name_);
    case Kind::compressionRatioExceeded: return namedForm("compressionRatioExceeded", name_);
    // The cases from here carry no data and render as their bare name.
    case Kind::manifestInvalid: return "manifestInvalid";
    case Kind::payloadMissing: return "payloadMissing";
    case Kind::payloadNotRegularFile: return "payloadNotRegularFile";
    case Kind::integrityMismatch: return "integrityMismatch";
    case Kind::resourceIntegrityMismatch: return "resourceIntegrityMismatch";
    case Kind::invalidSignatureEncoding: return "invalidSignatureEncoding";
    case Kind::trustedKeyStoreUnavailable: return "trustedKeyStoreUnavailable";
    case Kind::invalidSignature: return "invalidSignature";
    case Kind::archiveInvalid: return "archiveInvalid";
    }
    // Reached only for a value outside the enumerators.
    return "archiveInvalid";
}

}  // namespace karvel
