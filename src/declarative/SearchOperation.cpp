/*
 * Runs one search-shaped operation. searchValues builds the named values (query, page, pageIndex,
 * offset and filter_<id>) that templates and rules read. The source then starts a run with those
 * values and any preflight steps, sends the search or browse endpoint, parses the answer and maps
 * each record into a manga. Pages and filters are checked before any request is sent. After
 * mapping, items may be narrowed to titles that contain the query, and whether a next page exists
 * comes from a document path or from a full page.
 */
#include "declarative/SearchOperation.h"

#include <exception>
#include <limits>
#include <optional>

#include "contract/SourceError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "declarative/MangaRecordMapping.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Upper limits on the number of filters a caller passes and on the size of each filter value, in
// bytes.
constexpr std::size_t maximumFilters = 32;
constexpr std::size_t maximumFilterValueBytes = 4096;

// ^[a-zA-Z][a-zA-Z0-9_]{0,63}$
bool isFilterIdentifier(std::string_view id) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    if (id.empty() || id.size() > 64 || !letter(id.front())) return false;
    for (char c : id.substr(1))
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    return true;
}

OperationValues searchValues(const DeclarativeMangaSource& source, const SearchOperationDefinition& operation,
                             const std::string& query, const std::vector<SourceFilter>& filters, std::int64_t page) {
    OperationValues values;
    values.emplace("query", query);
    values.emplace("page", std::to_string(page));
    // A page at the bottom of the range has no representable predecessor; it
    // is below 1 all the same, so its index is 0.
    const bool hasPredecessor = page != std::numeric_limits<std::int64_t>::min();
    // E.g. page 1 gives pageIndex 0 and page 5 gives 4; page 0 and negative pages give 0.
    values.emplace("pageIndex", std::to_string(hasPredecessor && page - 1 > 0 ? page - 1 : 0));
    if (operation.pageSize) {
        std::int64_t offset = 0;
        // offset = (page − 1) × pageSize; e.g. page 3 with pageSize 20 gives 40. A negative
        // product, such as one from page 0 or below, fails, and so does a product that overflows
        // int64.
        if (!hasPredecessor || __builtin_mul_overflow(page - 1, *operation.pageSize, &offset) || offset < 0)
            throw SourceError::parseFailed(std::string("Page number out of range"));
        values.emplace("offset", std::to_string(offset));
    }
    if (const auto& declared = source.definition().filters) {
        // Each declared filter starts at its default, or "" when it has none, so templates that
        // name it always find a value. The caller's filters then overwrite these by id.
        for (const auto& filter : *declared) values["filter_" + filter.id] = filter.defaultValue.value_or("");
    }
    if (filters.size() > maximumFilters) throw SourceError::parseFailed(std::string("Too many filters"));
    for (const auto& filter : filters) {
        // A caller's filter whose id was never declared is still added, as long as its id and size
        // pass.
        if (!isFilterIdentifier(filter.id) || filter.value.size() > maximumFilterValueBytes)
            throw SourceError::parseFailed(std::string("Invalid filter value"));
        values["filter_" + filter.id] = filter.value;
    }
    return values;
}

}  // namespace

bool titleContainsQuery(std::string_view title, std::string_view query) {
    return text::containsIgnoringCase(text::foldDiacritics(title), text::foldDiacritics(query));
}

SearchPage runSearchOperation(const DeclarativeMangaSource& source, const SearchOperationDefinition& operation,
                              const std::string& query, const std::vector<SourceFilter>& filters, std::int64_t page) {
    const DeclarativeOperationRun run =
        source.startRun(searchValues(source, operation, query, filters, page), operation.preflight);

    const std::string_view trimmedQuery = text::trimView(query);
    // A blank or whitespace-only query switches to the browse endpoint when one is declared;
    // browseRecords is used only in that case.
    const bool usesBrowse = trimmedQuery.empty() && operation.browseEndpoint;
    const NetworkResponse response = source.send(usesBrowse ? *operation.browseEndpoint : operation.endpoint, run);
    const StructuredDocument document = source.parseResponseDocument(response, operation.format, operation.htmlField);
    const std::string& recordsPath =
        usesBrowse && operation.browseRecords ? *operation.browseRecords : operation.records;
    const std::vector<StructuredRecord> records = document.records(recordsPath);

    SearchPage result;
    result.page = page;
    result.items.reserve(records.size());
    const PreparedMangaMapping mapping(operation.manga);
    // The first mapping failure is kept so that a page where every record fails still reports a
    // reason instead of coming back empty.
    std::exception_ptr firstFailure;
    for (const auto& record : records) {
        try {
            result.items.push_back(mapManga(record, mapping, response.finalURL, run.values));
        } catch (const Error&) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (result.items.empty() && firstFailure) std::rethrow_exception(firstFailure);

    // This filtering runs after mapping, so a page can hold fewer items than records, or none at
    // all.
    if (operation.filterTitleByQuery.value_or(false) && !trimmedQuery.empty()) {
        const std::string foldedQuery = text::foldDiacritics(trimmedQuery);
        std::erase_if(result.items, [&](const SourceManga& manga) {
            return !text::containsIgnoringCase(text::foldDiacritics(manga.title), foldedQuery);
        });
    }

    // nextPage takes precedence over pageSize. The pageSize test counts records before mapping
    // failures and title filtering are removed. With neither set, hasNextPage keeps SearchPage's
    // default.
    if (operation.nextPage) result.hasNextPage = document.containsPath(*operation.nextPage);
    else if (operation.pageSize)
        result.hasNextPage = static_cast<std::int64_t>(records.size()) >= *operation.pageSize;
    return result;
}

}  // namespace karvel
