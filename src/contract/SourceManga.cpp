/*
 * Decodes, encodes, compares and merges SourceManga records. fromJSON reads the core keys without
 * fallback but lets publicationType and latestChapter drop quietly. toJSON leaves each absent
 * optional out. retainingReadingMetadata overlays this record on another of the same title, so
 * reading metadata the newer record lacks is kept. Equality uses the sameText helpers for texts
 * and plain == for URLs, enums and the chapter summary.
 */
#include "contract/SourceManga.h"

#include <utility>

#include "contract/RecordEquality.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONEncoding.h"

namespace karvel {

namespace {

// Returns first when it holds a value, else second, so this record's value wins and other's only
// fills a gap.
template <class T>
std::optional<T> either(const std::optional<T>& first, const std::optional<T>& second) {
    return first ? first : second;
}

}  // namespace

SourceManga SourceManga::retainingReadingMetadata(const SourceManga& other,
                                                  bool retainingArtwork) const {
    // Records for different titles never mix: an id mismatch returns an unchanged copy.
    if (!sameText(id, other.id)) return *this;
    SourceManga result = *this;
    // The cover URL is never merged. Only the banner, hero and both title logos follow this flag.
    if (retainingArtwork) {
        result.bannerURL = either(bannerURL, other.bannerURL);
        result.heroURL = either(heroURL, other.heroURL);
        result.titleLogoURL = either(titleLogoURL, other.titleLogoURL);
        result.darkTitleLogoURL = either(darkTitleLogoURL, other.darkTitleLogoURL);
    }
    // Only the fields assigned here are filled in. All others, including description, tags and
    // status, stay this record's.
    result.viewerHint = either(viewerHint, other.viewerHint);
    result.publicationType = either(publicationType, other.publicationType);
    // Nothing is dropped: the other record's identifiers join for services this one lacks.
    for (const auto& [service, identifier] : other.trackerIDs) {
        // emplace leaves an existing key alone, so for a shared service this record's identifier
        // stays: this {a:1} with other {a:2, b:3} gives {a:1, b:3}.
        result.trackerIDs.emplace(service, identifier);
    }
    result.latestChapter = either(latestChapter, other.latestChapter);
    return result;
}

bool SourceManga::operator==(const SourceManga& other) const {
    return sameText(id, other.id) && sameText(title, other.title) &&
           sameTexts(alternativeTitles, other.alternativeTitles) &&
           sameTexts(authors, other.authors) && sameTexts(artists, other.artists) &&
           sameText(description, other.description) && coverURL == other.coverURL &&
           bannerURL == other.bannerURL && heroURL == other.heroURL &&
           titleLogoURL == other.titleLogoURL && darkTitleLogoURL == other.darkTitleLogoURL &&
           status == other.status && sameTexts(tags, other.tags) &&
           contentRating == other.contentRating && viewerHint == other.viewerHint &&
           publicationType == other.publicationType &&
           sameTextMap(trackerIDs, other.trackerIDs) &&
           latestChapter == other.latestChapter;
}

SourceManga SourceManga::fromJSON(const JSONField& field, DateCoding dates) {
    SourceManga manga;
    // id, title, the three name lists, status, tags and contentRating are read with field[...] and
    // have no optional fallback, unlike the keys checked with optional().
    manga.id = field["id"].string();
    manga.title = field["title"].string();
    manga.alternativeTitles = field["alternativeTitles"].strings();
    manga.authors = field["authors"].strings();
    manga.artists = field["artists"].strings();
    if (auto description = field.optional("description")) manga.description = description->string();
    manga.coverURL = field.optional("coverURL", &JSONField::url);
    manga.bannerURL = field.optional("bannerURL", &JSONField::url);
    manga.heroURL = field.optional("heroURL", &JSONField::url);
    manga.titleLogoURL = field.optional("titleLogoURL", &JSONField::url);
    manga.darkTitleLogoURL = field.optional("darkTitleLogoURL", &JSONField::url);
    manga.status = field["status"].enumeration<PublicationStatus>(publicationStatusFromRaw);
    manga.tags = field["tags"].strings();
    manga.contentRating = field["contentRating"].enumeration<ContentRating>(contentRatingFromRaw);
    if (auto hint = field.optional("viewerHint")) {
        manga.viewerHint = hint->enumeration<ViewerHint>(viewerHintFromRaw);
    }
    // Providers word the publication type freely; what cannot be matched is left out.
    if (auto type = field.optional("publicationType"); type && type->value().isString()) {
        manga.publicationType = publicationTypeFromProviderValue(type->value().string());
    }
    if (auto trackers = field.optional("trackerIDs")) {
        manga.trackerIDs = trackers->textMap();
    }
    if (auto latest = field.optional("latestChapter")) {
        // Only JSONDecodingError is caught. Any other exception still leaves this function.
        try {
            manga.latestChapter = SourceLatestChapter::fromJSON(*latest, dates);
        } catch (const JSONDecodingError&) {
            // A malformed summary costs the summary, not the title.
        }
    }
    return manga;
}

JSONValue SourceManga::toJSON(DateCoding dates) const {
    // The five required keys go in at construction. The rest follow in a fixed order, with the
    // banner, logo and hero URLs written after trackerIDs.
    JSONObjectBuilder object({{"id", id},
                              {"title", title},
                              {"alternativeTitles", encodeTexts(alternativeTitles)},
                              {"authors", encodeTexts(authors)},
                              {"artists", encodeTexts(artists)}});
    object.setIfPresent("description", description);
    object.setIfPresent("coverURL", coverURL);
    object.set("status", rawValue(status));
    object.set("tags", encodeTexts(tags));
    object.set("contentRating", rawValue(contentRating));
    if (viewerHint) object.set("viewerHint", rawValue(*viewerHint));
    if (publicationType) object.set("publicationType", rawValue(*publicationType));
    // Written even when the map is empty, unlike the optional fields around it.
    object.set("trackerIDs", encodeTextMap(trackerIDs));
    object.setIfPresent("bannerURL", bannerURL);
    object.setIfPresent("titleLogoURL", titleLogoURL);
    object.setIfPresent("darkTitleLogoURL", darkTitleLogoURL);
    object.setIfPresent("heroURL", heroURL);
    if (latestChapter) object.set("latestChapter", latestChapter->toJSON(dates));
    return std::move(object).build();
}

}  // namespace karvel
