#include "mihon-migration/MihonManifestDraft.h"

#include "contract/RecordCoding.h"

namespace karvel {

MihonManifestDraft MihonManifestDraft::fromJSON(const JSONField& field) {
    MihonManifestDraft draft;
    draft.idCandidate = field["idCandidate"].string();
    if (auto name = field.optional("name")) draft.name = name->string();
    if (auto language = field.optional("language")) draft.language = language->string();
    draft.baseURL = recordcoding::decodeOptionalURL(field, "baseURL");
    draft.allowedDomains = field["allowedDomains"].strings();
    const auto capabilities = field["capabilities"];
    for (std::size_t i = 0, count = capabilities.size(); i < count; ++i) {
        draft.capabilities.insert(capabilities.at(i).enumeration<SourceCapability>(sourceCapabilityFromRaw));
    }
    return draft;
}

JSONValue MihonManifestDraft::toJSON() const {
    JSONValue::Object members;
    members.emplace_back("idCandidate", idCandidate);
    if (name) members.emplace_back("name", *name);
    if (language) members.emplace_back("language", *language);
    if (baseURL) members.emplace_back("baseURL", baseURL->text());
    JSONValue::Array domains;
    domains.reserve(allowedDomains.size());
    for (const auto& domain : allowedDomains) domains.emplace_back(domain);
    members.emplace_back("allowedDomains", JSONValue(std::move(domains)));
    JSONValue::Array capabilityNames;
    capabilityNames.reserve(capabilities.size());
    for (auto capability : capabilities) capabilityNames.emplace_back(rawValue(capability));
    members.emplace_back("capabilities", JSONValue(std::move(capabilityNames)));
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
