#pragma once

#include <optional>
#include <string>

#include "platform/Date.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// One entry of a title's chapter list.
struct SourceChapter {
    std::string id;
    std::string mangaID;
    std::optional<std::string> title;
    std::optional<double> chapterNumber;
    std::optional<double> volumeNumber;
    std::string language;
    std::optional<Date> publishedAt;
    std::optional<std::string> scanlator;
    std::optional<URL> externalURL;

    /// A chapter read outside the app is listed but cannot be read in it.
    bool isReadable() const noexcept { return !externalURL.has_value(); }

    bool operator==(const SourceChapter& other) const;

    static SourceChapter fromJSON(const JSONField& field,
                                  DateCoding dates = DateCoding::referenceSeconds);
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
