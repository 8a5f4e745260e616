#include "declarative/ChaptersOperationDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

ChaptersOperationDefinition ChaptersOperationDefinition::fromJSON(const JSONField& field) {
    ChaptersOperationDefinition operation;
    operation.preflight = optionalRecords<RequestStepDefinition>(field, "preflight");
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.format = decodeDocumentFormat(field["format"]);
    operation.records = field["records"].string();
    operation.chapter = ChapterMapping::fromJSON(field["chapter"]);
    operation.pageSize = optionalInteger(field, "pageSize");
    operation.maximumPages = optionalInteger(field, "maximumPages");
    return operation;
}

JSONValue ChaptersOperationDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    setRecords(object, "preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeDocumentFormat(format));
    object.set("records", records);
    object.set("chapter", chapter.toJSON());
    setValue(object, "pageSize", pageSize);
    setValue(object, "maximumPages", maximumPages);
    return object;
}

}  // namespace karvel
