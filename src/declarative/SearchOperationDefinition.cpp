#include "declarative/SearchOperationDefinition.h"

#include "declarative/DefinitionCoding.h"

namespace karvel {

using namespace definitioncoding;

SearchOperationDefinition::SearchOperationDefinition(
    std::optional<std::vector<RequestStepDefinition>> preflight, EndpointTemplate endpoint, DocumentFormat format,
    std::string records, MangaMapping manga, std::optional<std::string> nextPage, std::optional<std::int64_t> pageSize,
    std::optional<bool> filterTitleByQuery, std::optional<std::string> htmlField,
    std::optional<EndpointTemplate> browseEndpoint, std::optional<std::string> browseRecords)
    : preflight(std::move(preflight)),
      endpoint(std::move(endpoint)),
      browseEndpoint(std::move(browseEndpoint)),
      browseRecords(std::move(browseRecords)),
      format(format),
      records(std::move(records)),
      manga(std::move(manga)),
      nextPage(std::move(nextPage)),
      pageSize(pageSize),
      filterTitleByQuery(filterTitleByQuery),
      htmlField(std::move(htmlField)) {}

SearchOperationDefinition SearchOperationDefinition::fromJSON(const JSONField& field) {
    SearchOperationDefinition operation;
    operation.preflight = optionalRecords<RequestStepDefinition>(field, "preflight");
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.browseEndpoint = optionalRecord<EndpointTemplate>(field, "browseEndpoint");
    operation.browseRecords = optionalString(field, "browseRecords");
    operation.format = decodeDocumentFormat(field["format"]);
    operation.records = field["records"].string();
    operation.manga = MangaMapping::fromJSON(field["manga"]);
    operation.nextPage = optionalString(field, "nextPage");
    operation.pageSize = optionalInteger(field, "pageSize");
    operation.filterTitleByQuery = optionalBool(field, "filterTitleByQuery");
    operation.htmlField = optionalString(field, "htmlField");
    return operation;
}

JSONValue SearchOperationDefinition::toJSON() const {
    JSONValue object = JSONValue::emptyObject();
    setRecords(object, "preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    setRecord(object, "browseEndpoint", browseEndpoint);
    setValue(object, "browseRecords", browseRecords);
    object.set("format", encodeDocumentFormat(format));
    object.set("records", records);
    object.set("manga", manga.toJSON());
    setValue(object, "nextPage", nextPage);
    setValue(object, "pageSize", pageSize);
    setValue(object, "filterTitleByQuery", filterTitleByQuery);
    setValue(object, "htmlField", htmlField);
    return object;
}

}  // namespace karvel
