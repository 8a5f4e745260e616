#pragma once

#include <string>
#include <vector>

#include "contract/SourceManga.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A titled row of titles on a source's home screen.
struct SourceHomeSection {
    std::string title;
    std::vector<SourceManga> items;

    bool operator==(const SourceHomeSection& other) const;

    /// One item that cannot be read fails the whole section.
    static SourceHomeSection fromJSON(const JSONField& field,
                                      DateCoding dates = DateCoding::referenceSeconds);
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
