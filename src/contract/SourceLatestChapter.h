/*
 * Declares the newest-chapter summary that SourceManga carries. Its JSON reading and writing take
 * a date coding per call, defaulting to DateCoding::referenceSeconds.
 */
#pragma once

#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// A title's newest chapter in brief.
struct SourceLatestChapter {
    std::optional<std::string> title;
    // A double, so a fractional chapter number such as 10.5 is kept.
    std::optional<double> number;
    std::optional<Date> publishedAt;

    bool operator==(const SourceLatestChapter& other) const;

    static SourceLatestChapter fromJSON(const JSONField& field,
                                        DateCoding dates = DateCoding::referenceSeconds);
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
