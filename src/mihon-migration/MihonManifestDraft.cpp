/*
 * Converts a manifest draft to and from a JSON object. Name, language and base URL are optional
 * keys, while the identifier, the domains and the capabilities are always written.
 */
#include "mihon-migration/MihonManifestDraft.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MihonManifestDraft MihonManifestDraft::fromJSON(const JSONField& field) {
    MihonManifestDraft draft;
    draft.idCandidate = field["idCandidate"].string();
    if (auto name = field.optional("name")) draft.name = name->string();
    if (auto language = field.optional("language")) draft.language = language->string();
    // The base URL is read through JSONField::url, so it comes back as a URL value rather than
    // plain text.
    draft.baseURL = field.optional("baseURL", &JSONField::url);
    draft.allowedDomains = field["allowedDomains"].strings();
    const auto capabilities = field["capabilities"];
    // Capabilities go into a std::set, so a raw value repeated in the array collapses into one
    // entry, and the order read in is not kept.
    for (std::size_t i = 0, count = capabilities.size(); i < count; ++i) {
        draft.capabilities.insert(capabilities.at(i).enumeration<SourceCapability>(sourceCapabilityFromRaw));
    }
    return draft;
}

JSONValue MihonManifestDraft::toJSON() const {
    JSONObjectBuilder object({{"idCandidate", idCandidate}});
    object.setIfPresent("name", name);
    object.setIfPresent("language", language);
    object.setIfPresent("baseURL", baseURL);
    object.set("allowedDomains", encodeTexts(allowedDomains));
    // Written from the set, so the output order is the set's order and not the order of any
    // earlier input.
    object.set("capabilities", encodeSourceCapabilities(capabilities));
    return std::move(object).build();
}

}  // namespace karvel
