/*
 * Builds a SourceManga from one parsed record by evaluating each rule of a manga mapping against
 * it. The cover is resolved against the response URL, and the status, rating, viewer hint and type
 * texts become their enumerations. PreparedMangaMapping keeps the date formatters, so a response
 * with many records builds them once.
 */
#include "declarative/MangaRecordMapping.h"

#include "contract/ContentRating.h"
#include "contract/PublicationStatus.h"
#include "contract/PublicationType.h"
#include "contract/ViewerHint.h"
#include "declarative/FetchedURLResolution.h"
#include "declarative/RuleEvaluation.h"
#include "declarative/TrackerMapping.h"

namespace karvel {

namespace {

// An absent optional rule yields empty text, which is still passed to the raw-value converters
// below.
std::string optionalFieldText(const StructuredRecord& record, const std::optional<ExtractionRule>& rule,
                              const OperationValues& values) {
    return rule ? fieldText(record, *rule, values, false) : std::string();
}

}  // namespace

PreparedMangaMapping::PreparedMangaMapping(const MangaMapping& mapping) : mapping_(&mapping) {
    if (mapping.latestChapterDateFormat) latestChapterDates_ = makeDateFormatters(*mapping.latestChapterDateFormat);
}

SourceManga mapManga(const StructuredRecord& record, const PreparedMangaMapping& prepared, const URL& baseURL,
                     const OperationValues& values, const std::optional<std::string>& preservedID) {
    const MangaMapping& mapping = prepared.mapping();
    SourceManga manga;

    // The cover comes first: a failing cover rule ends the mapping before the
    // identifier and title are read.
    if (mapping.coverURL) {
        const std::string cover = fieldText(record, *mapping.coverURL, values, false);
        // Empty text and text that forms no URL both leave coverURL unset instead of failing.
        if (!cover.empty()) manga.coverURL = resolveFetchedURL(baseURL, cover);
    }
    // A preserved id is used verbatim and the id rule is never run. The final true argument marks
    // id and title as required.
    manga.id = preservedID ? *preservedID : fieldText(record, mapping.id, values, true);
    manga.title = fieldText(record, mapping.title, values, true);
    manga.alternativeTitles = evaluateListRule(record, mapping.alternativeTitles, values);
    manga.authors = evaluateListRule(record, mapping.authors, values);
    manga.artists = evaluateListRule(record, mapping.artists, values);
    if (mapping.description) {
        std::string description = fieldText(record, *mapping.description, values, false);
        // Empty description text is treated as no description.
        if (!description.empty()) manga.description = std::move(description);
    }
    manga.status = publicationStatusFromRaw(optionalFieldText(record, mapping.status, values))
                       .value_or(PublicationStatus::unknown);
    manga.tags = evaluateListRule(record, mapping.tags, values);
    manga.contentRating = contentRatingFromRaw(optionalFieldText(record, mapping.contentRating, values))
                              .value_or(ContentRating::unknown);
    // Unlike status and rating, the viewer hint is left untouched when the mapping has no rule for
    // it.
    if (mapping.viewerHint) manga.viewerHint = viewerHintFromRaw(fieldText(record, *mapping.viewerHint, values, false));
    manga.publicationType = publicationTypeFromProviderValue(optionalFieldText(record, mapping.publicationType, values));
    manga.trackerIDs = mapTrackerIDs(record, mapping, values);
    manga.latestChapter = mapLatestChapter(record, mapping, values, prepared.latestChapterDates());
    return manga;
}

// This overload prepares the mapping for this one call. When mapping many records, build a
// PreparedMangaMapping once and use the other overload.
SourceManga mapManga(const StructuredRecord& record, const MangaMapping& mapping, const URL& baseURL,
                     const OperationValues& values, const std::optional<std::string>& preservedID) {
    return mapManga(record, PreparedMangaMapping(mapping), baseURL, values, preservedID);
}

}  // namespace karvel
