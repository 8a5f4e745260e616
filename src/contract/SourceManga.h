#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contract/ContentRating.h"
#include "contract/PublicationStatus.h"
#include "contract/PublicationType.h"
#include "contract/SourceLatestChapter.h"
#include "contract/ViewerHint.h"
#include "platform/DateCoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// A title as a source returns it. Nothing is validated: an empty id or title
/// still makes a record.
struct SourceManga {
    std::string id;
    std::string title;
    std::vector<std::string> alternativeTitles;
    std::vector<std::string> authors;
    std::vector<std::string> artists;
    std::optional<std::string> description;
    std::optional<URL> coverURL;
    std::optional<URL> bannerURL;
    std::optional<URL> heroURL;
    std::optional<URL> titleLogoURL;
    std::optional<URL> darkTitleLogoURL;
    PublicationStatus status = PublicationStatus::unknown;
    std::vector<std::string> tags;
    ContentRating contentRating = ContentRating::unknown;
    std::optional<ViewerHint> viewerHint;
    std::optional<PublicationType> publicationType;
    std::map<std::string, std::string> trackerIDs;
    std::optional<SourceLatestChapter> latestChapter;

    /// This record with what it lacks of the reading metadata filled in from
    /// `other`, when both describe the same title (equal ids); otherwise this record.
    /// The cover always stays this record's; the other artwork is taken only when
    /// `retainingArtwork` is set. Tracker identifiers merge, this record's winning.
    SourceManga retainingReadingMetadata(const SourceManga& other, bool retainingArtwork) const;

    bool operator==(const SourceManga& other) const;

    /// "publicationType" and "latestChapter" never fail the record: a value that
    /// cannot be read leaves the field absent.
    static SourceManga fromJSON(const JSONField& field,
                                DateCoding dates = DateCoding::referenceSeconds);
    /// Always writes "trackerIDs"; absent optionals are left out.
    JSONValue toJSON(DateCoding dates = DateCoding::referenceSeconds) const;
};

}  // namespace karvel
