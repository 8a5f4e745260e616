/*
 * Converts EndpointTemplate and QueryItemTemplate to and from JSON. Decoding turns an absent url
 * into the empty string and absent query or headers into empty maps. It keeps the struct's method
 * and timeout when those keys are missing and leaves the other optional fields absent. Encoding
 * always writes url, method, query, headers and timeout, and writes each optional field only when
 * present.
 */
#include "declarative/EndpointTemplate.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

QueryItemTemplate QueryItemTemplate::fromJSON(const JSONField& field) {
    QueryItemTemplate item;
    item.name = field["name"].string();
    item.value = field["value"].string();
    return item;
}

JSONValue QueryItemTemplate::toJSON() const { return JSONValue::object({{"name", name}, {"value", value}}); }

EndpointTemplate EndpointTemplate::fromJSON(const JSONField& field) {
    EndpointTemplate endpoint;
    // An empty url is what request treats as having no template URL, leaving urlValue to supply
    // one.
    endpoint.url = field.optional("url", &JSONField::string).value_or("");
    endpoint.urlValue = field.optional("urlValue", &JSONField::string);
    // The raw method text is mapped through httpMethodFromRaw only when the key exists.
    if (auto method = field.optional("method")) endpoint.method = method->enumeration<HTTPMethod>(httpMethodFromRaw);
    endpoint.query = field.optional("query", &JSONField::textMap).value_or(std::map<std::string, std::string>{});
    endpoint.queryItems = field.optional("queryItems", &JSONField::records<QueryItemTemplate>);
    endpoint.headers = field.optional("headers", &JSONField::textMap).value_or(std::map<std::string, std::string>{});
    endpoint.body = field.optional("body", &JSONField::string);
    endpoint.form = field.optional("form", &JSONField::textMap);
    endpoint.baseURLValue = field.optional("baseURLValue", &JSONField::string);
    if (auto timeout = field.optional("timeout")) endpoint.timeout = timeout->number();
    endpoint.urlValueSuffix = field.optional("urlValueSuffix", &JSONField::string);
    return endpoint;
}

JSONValue EndpointTemplate::toJSON() const {
    JSONObjectBuilder object;
    object.set("url", url);
    object.setIfPresent("urlValue", urlValue);
    object.set("method", std::string(rawValue(method)));
    object.set("query", encodeTextMap(query));
    object.setIfPresent("queryItems", queryItems);
    object.set("headers", encodeTextMap(headers));
    object.setIfPresent("body", body);
    object.setIfPresent("form", form);
    object.setIfPresent("baseURLValue", baseURLValue);
    object.set("timeout", timeout);
    object.setIfPresent("urlValueSuffix", urlValueSuffix);
    return std::move(object).build();
}

}  // namespace karvel
