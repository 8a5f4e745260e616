/*
 * Reads and writes a chapters operation definition as JSON. Optional members are written only when
 * present, so absent keys stay absent when a decoded definition is encoded again.
 */
#include "declarative/ChaptersOperationDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

ChaptersOperationDefinition ChaptersOperationDefinition::fromJSON(const JSONField& field) {
    ChaptersOperationDefinition operation;
    // Keys read through `optional` stay nothing when absent; endpoint, format, records and chapter
    // are read directly.
    operation.preflight = field.optional("preflight", &JSONField::records<RequestStepDefinition>);
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.format = field["format"].enumeration<DocumentFormat>(documentFormatFromRaw);
    operation.records = field["records"].string();
    operation.chapter = ChapterMapping::fromJSON(field["chapter"]);
    // No range check happens here; the limits on `pageSize` and `maximumPages` belong to the
    // validator.
    operation.pageSize = field.optional("pageSize", &JSONField::integer);
    operation.maximumPages = field.optional("maximumPages", &JSONField::integer);
    return operation;
}

JSONValue ChaptersOperationDefinition::toJSON() const {
    JSONObjectBuilder object;
    object.setIfPresent("preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.set("format", encodeJSON(format));
    object.set("records", records);
    object.set("chapter", chapter.toJSON());
    object.setIfPresent("pageSize", pageSize);
    object.setIfPresent("maximumPages", maximumPages);
    return std::move(object).build();
}

}  // namespace karvel
