#pragma once

#include <cstdint>
#include <vector>

#include "contract/SourceManga.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// One page of a search, latest, updates or collection listing.
struct SearchPage {
    std::vector<SourceManga> items;
    std::int64_t page = 0;
    bool hasNextPage = false;

    bool operator==(const SearchPage&) const = default;

    /// One item that cannot be read fails the whole page.
    static SearchPage fromJSON(const JSONField& field,
                               DateCoding dates = DateCoding::referenceSeconds);
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
