/*
 * Converts source metadata to and from a JSON object whose keys match between the two methods.
 * `name`, `language` and `baseURL` are required, while `contentWarning` and `versionCode` appear
 * only when set.
 */
#include "mihon-migration/KeiyoushiSourceMetadata.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

KeiyoushiSourceMetadata KeiyoushiSourceMetadata::fromJSON(const JSONField& field) {
    auto name = field["name"].string();
    auto language = field["language"].string();
    auto baseURL = field["baseURL"].url();
    std::optional<std::string> contentWarning;
    // A missing key leaves the field empty; only a key that is present is decoded.
    if (auto value = field.optional("contentWarning")) contentWarning = value->string();
    std::optional<std::int64_t> versionCode;
    if (auto value = field.optional("versionCode")) versionCode = value->integer();
    return KeiyoushiSourceMetadata{std::move(name), std::move(language), std::move(baseURL),
                                   std::move(contentWarning), versionCode};
}

JSONValue KeiyoushiSourceMetadata::toJSON() const {
    // `baseURL` is written as its text, the form that `fromJSON` reads back with `url()`.
    JSONObjectBuilder object({{"name", name}, {"language", language}, {"baseURL", baseURL.text()}});
    object.setIfPresent("contentWarning", contentWarning);
    object.setIfPresent("versionCode", versionCode);
    return std::move(object).build();
}

}  // namespace karvel
