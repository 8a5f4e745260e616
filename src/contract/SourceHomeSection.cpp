/*
 * Compares, reads and writes a home section: a required title plus a required "items" list of
 * manga records, each coded with the date coding passed in.
 */
#include "contract/SourceHomeSection.h"

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"

namespace karvel {

bool SourceHomeSection::operator==(const SourceHomeSection& other) const {
    return sameText(title, other.title) && items == other.items;
}

SourceHomeSection SourceHomeSection::fromJSON(const JSONField& field, DateCoding dates) {
    SourceHomeSection section;
    section.title = field["title"].string();
    // The lambda captures the coding so every item is decoded with the same one.
    section.items = field["items"].list<SourceManga>(
        [dates](const JSONField& item) { return SourceManga::fromJSON(item, dates); });
    return section;
}

JSONValue SourceHomeSection::toJSON(DateCoding dates) const {
    JSONValue::Array elements;
    elements.reserve(items.size());
    // Items are written in order with the given coding, which must match the reading coding for
    // the dates to round-trip.
    for (const auto& item : items) elements.push_back(item.toJSON(dates));
    return JSONValue::object({{"title", title}, {"items", JSONValue(std::move(elements))}});
}

}  // namespace karvel
