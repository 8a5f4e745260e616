#include "declarative/PagesOperationDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

PagesOperationDefinition PagesOperationDefinition::fromJSON(const JSONField& field) {
    PagesOperationDefinition operation;
    operation.preflight = optionalRecords<RequestStepDefinition>(field, "preflight");
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.format = decodeDocumentFormat(field["format"]);
    operation.records = field["records"].string();
    operation.page = PageMapping::fromJSON(field["page"]);
    operation.scriptFallback = optionalRecord<ScriptJSONPages>(field, "scriptFallback");
    operation.htmlField = optionalString(field, "htmlField");
    return operation;
}

JSONValue PagesOperationDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    setRecords(object, "preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeDocumentFormat(format));
    object.set("records", records);
    object.set("page", page.toJSON());
    setRecord(object, "scriptFallback", scriptFallback);
    setValue(object, "htmlField", htmlField);
    return object;
}

}  // namespace karvel
