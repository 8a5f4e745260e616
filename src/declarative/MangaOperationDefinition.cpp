/*
 * Converts a manga-details operation to and from JSON. Endpoint, format and manga are read as
 * required keys, while the preflight steps, the record path and preserveInputID may be missing.
 */
#include "declarative/MangaOperationDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

MangaOperationDefinition MangaOperationDefinition::fromJSON(const JSONField& field) {
    MangaOperationDefinition operation;
    operation.preflight = field.optional("preflight", &JSONField::records<RequestStepDefinition>);
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.format = field["format"].enumeration<DocumentFormat>(documentFormatFromRaw);
    operation.record = field.optional("record", &JSONField::string);
    operation.manga = MangaMapping::fromJSON(field["manga"]);
    // A missing preserveInputID decodes as false, and toJSON writes the flag even then, so the key
    // is always present in the output.
    operation.preserveInputID = field.optional("preserveInputID", &JSONField::boolean).value_or(false);
    return operation;
}

JSONValue MangaOperationDefinition::toJSON() const {
    JSONObjectBuilder object;
    object.setIfPresent("preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeJSON(format));
    object.setIfPresent("record", record);
    object.set("manga", manga.toJSON());
    object.set("preserveInputID", preserveInputID);
    return std::move(object).build();
}

}  // namespace karvel
