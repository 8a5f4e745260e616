#include "mihon-migration/KeiyoushiSourceMetadata.h"

#include "contract/RecordCoding.h"

namespace karvel {

KeiyoushiSourceMetadata KeiyoushiSourceMetadata::fromJSON(const JSONField& field) {
    auto name = field["name"].string();
    auto language = field["language"].string();
    auto baseURL = recordcoding::decodeURL(field["baseURL"]);
    std::optional<std::string> contentWarning;
    if (auto value = field.optional("contentWarning")) contentWarning = value->string();
    std::optional<std::int64_t> versionCode;
    if (auto value = field.optional("versionCode")) versionCode = value->integer();
    return KeiyoushiSourceMetadata{std::move(name), std::move(language), std::move(baseURL),
                                   std::move(contentWarning), versionCode};
}

JSONValue KeiyoushiSourceMetadata::toJSON() const {
    JSONValue::Object members;
    members.emplace_back("name", name);
    members.emplace_back("language", language);
    members.emplace_back("baseURL", baseURL.text());
    if (contentWarning) members.emplace_back("contentWarning", *contentWarning);
    if (versionCode) members.emplace_back("versionCode", *versionCode);
    return JSONValue::object(std::move(members));
}

}  // namespace karvel
