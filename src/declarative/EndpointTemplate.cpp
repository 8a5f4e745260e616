#include "declarative/EndpointTemplate.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

QueryItemTemplate QueryItemTemplate::fromJSON(const JSONField& field) {
    QueryItemTemplate item;
    item.name = field["name"].string();
    item.value = field["value"].string();
    return item;
}

JSONValue QueryItemTemplate::toJSON() const { return JSONValue::object({{"name", name}, {"value", value}}); }

EndpointTemplate EndpointTemplate::fromJSON(const JSONField& field) {
    EndpointTemplate endpoint;
    endpoint.url = optionalString(field, "url").value_or("");
    endpoint.urlValue = optionalString(field, "urlValue");
    if (auto method = field.optional("method")) endpoint.method = method->enumeration<HTTPMethod>(httpMethodFromRaw);
    endpoint.query = optionalTextMap(field, "query").value_or(TextMap{});
    endpoint.queryItems = optionalRecords<QueryItemTemplate>(field, "queryItems");
    endpoint.headers = optionalTextMap(field, "headers").value_or(TextMap{});
    endpoint.body = optionalString(field, "body");
    endpoint.form = optionalTextMap(field, "form");
    endpoint.baseURLValue = optionalString(field, "baseURLValue");
    if (auto timeout = field.optional("timeout")) endpoint.timeout = timeout->number();
    endpoint.urlValueSuffix = optionalString(field, "urlValueSuffix");
    return endpoint;
}

JSONValue EndpointTemplate::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    object.set("url", url);
    setValue(object, "urlValue", urlValue);
    object.set("method", std::string(rawValue(method)));
    object.set("query", encodeTextMap(query));
    setRecords(object, "queryItems", queryItems);
    object.set("headers", encodeTextMap(headers));
    setValue(object, "body", body);
    setTextMap(object, "form", form);
    setValue(object, "baseURLValue", baseURLValue);
    object.set("timeout", timeout);
    setValue(object, "urlValueSuffix", urlValueSuffix);
    return object;
}

}  // namespace karvel
