/*
 * Produces the textual form of a compatibility result by visiting the variant with one overload
 * per alternative.
 */
#include "composition/SourceCatalogCompatibility.h"

#include "platform/TextualForm.h"

namespace karvel {

std::string SourceCatalogCompatibility::description() const {
    // Each alternative needs its own overload; adding an alternative to the variant without one
    // makes std::visit fail to compile.
    struct Describe {
        std::string operator()(const RequiresNewerApp& c) const {
            return TextualForm("requiresNewerApp").value(c.minimum.description()).str();
        }
        std::string operator()(const RequiresOlderApp& c) const {
            return TextualForm("requiresOlderApp").value(c.maximum.description()).str();
        }
        // Both versions are labelled here, while the other version-carrying cases print their
        // single version unlabelled.
        std::string operator()(const UnsupportedAPI& c) const {
            return TextualForm("unsupportedAPI")
                .labelled("required", c.required.description())
                .labelled("supported", c.supported.description())
                .str();
        }
        std::string operator()(const LegacyMetadataUnavailable&) const { return "legacyMetadataUnavailable"; }
        std::string operator()(const Compatible&) const { return "compatible"; }
    };
    return std::visit(Describe{}, value);
}

}  // namespace karvel
