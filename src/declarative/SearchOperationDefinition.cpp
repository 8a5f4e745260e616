/*
 * Converts SearchOperationDefinition to and from its JSON form. fromJSON reads "endpoint",
 * "format", "records" and "manga" directly and reads every other key through optional, so an
 * absent key leaves its member unset. toJSON writes optional members only when they are set, so a
 * round trip keeps absent keys absent.
 */
#include "declarative/SearchOperationDefinition.h"

#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

// Parameters arrive with the browse pair last but are stored in member declaration order. The
// initializer list follows that order, because members are always initialized in declaration
// order.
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
    // Preflight steps are read as a list of RequestStepDefinition records.
    operation.preflight = field.optional("preflight", &JSONField::records<RequestStepDefinition>);
    operation.endpoint = EndpointTemplate::fromJSON(field["endpoint"]);
    operation.browseEndpoint = field.optional("browseEndpoint", &EndpointTemplate::fromJSON);
    operation.browseRecords = field.optional("browseRecords", &JSONField::string);
    // The format text is turned into a DocumentFormat through documentFormatFromRaw.
    operation.format = field["format"].enumeration<DocumentFormat>(documentFormatFromRaw);
    operation.records = field["records"].string();
    operation.manga = MangaMapping::fromJSON(field["manga"]);
    operation.nextPage = field.optional("nextPage", &JSONField::string);
    operation.pageSize = field.optional("pageSize", &JSONField::integer);
    operation.filterTitleByQuery = field.optional("filterTitleByQuery", &JSONField::boolean);
    operation.htmlField = field.optional("htmlField", &JSONField::string);
    return operation;
}

JSONValue SearchOperationDefinition::toJSON() const {
    JSONObjectBuilder object;
    object.setIfPresent("preflight", preflight);
    object.set("endpoint", endpoint.toJSON());
    object.setIfPresent("browseEndpoint", browseEndpoint);
    object.setIfPresent("browseRecords", browseRecords);
    object.set("format", encodeJSON(format));
    object.set("records", records);
    object.set("manga", manga.toJSON());
    object.setIfPresent("nextPage", nextPage);
    object.setIfPresent("pageSize", pageSize);
    object.setIfPresent("filterTitleByQuery", filterTitleByQuery);
    object.setIfPresent("htmlField", htmlField);
    // build is called on an rvalue, so the builder is consumed by it.
    return std::move(object).build();
}

}  // namespace karvel
