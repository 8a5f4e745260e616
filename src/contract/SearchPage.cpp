/*
 * Reads and writes one listing page as JSON, passing the chosen date coding down to every
 * SourceManga so that item dates are read and written the same way.
 */
#include "contract/SearchPage.h"

#include "platform/JSONDecoding.h"

namespace karvel {

SearchPage SearchPage::fromJSON(const JSONField& field, DateCoding dates) {
    SearchPage result;
    // dates is captured by value, so every item decodes with the one coding the page was given.
    result.items = field["items"].list<SourceManga>(
        [dates](const JSONField& item) { return SourceManga::fromJSON(item, dates); });
    result.page = field["page"].integer();
    result.hasNextPage = field["hasNextPage"].boolean();
    return result;
}

JSONValue SearchPage::toJSON(DateCoding dates) const {
    JSONValue::Array elements;
    elements.reserve(items.size());
    for (const auto& item : items) elements.push_back(item.toJSON(dates));
    return JSONValue::object({{"items", JSONValue(std::move(elements))},
                              {"page", page},
                              {"hasNextPage", hasNextPage}});
}

}  // namespace karvel
