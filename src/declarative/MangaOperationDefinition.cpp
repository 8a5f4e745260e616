#include "declarative/MangaOperationDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

MangaOperationDefinition MangaOperationDefinition::fromJSON(const JSONField& field) {
    MangaOperationDefinition operation;
    operation.preflight = optionalRecords<RequestStepDefinition>(field, "preflight");
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.format = decodeDocumentFormat(field["format"]);
    operation.record = optionalString(field, "record");
    operation.manga = MangaMapping::fromJSON(field["manga"]);
    operation.preserveInputID = optionalBool(field, "preserveInputID").value_or(false);
    return operation;
}

JSONValue MangaOperationDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    setRecords(object, "preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeDocumentFormat(format));
    setValue(object, "record", record);
    object.set("manga", manga.toJSON());
    object.set("preserveInputID", preserveInputID);
    return object;
}

}  // namespace karvel
