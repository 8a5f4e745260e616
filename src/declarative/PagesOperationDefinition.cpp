/*
 * Converts a pages operation to and from JSON. Endpoint, format, records and page are read as
 * required keys and always written, while preflight, scriptFallback and htmlField are optional and
 * written only when set.
 */
#include "declarative/PagesOperationDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

PagesOperationDefinition PagesOperationDefinition::fromJSON(const JSONField& field) {
    PagesOperationDefinition operation;
    operation.preflight = field.optional("preflight", &JSONField::records<RequestStepDefinition>);
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.format = field["format"].enumeration<DocumentFormat>(documentFormatFromRaw);
    operation.records = field["records"].string();
    operation.page = PageMapping::fromJSON(field["page"]);
    // Only consulted when the main records path selects nothing.
    operation.scriptFallback = field.optional("scriptFallback", &ScriptJSONPages::fromJSON);
    // htmlField is passed to the response parser along with the format when the operation runs.
    operation.htmlField = field.optional("htmlField", &JSONField::string);
    return operation;
}

JSONValue PagesOperationDefinition::toJSON() const {
    JSONObjectBuilder object;
    object.setIfPresent("preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeJSON(format));
    object.set("records", records);
    object.set("page", page.toJSON());
    object.setIfPresent("scriptFallback", scriptFallback);
    object.setIfPresent("htmlField", htmlField);
    return std::move(object).build();
}

}  // namespace karvel
