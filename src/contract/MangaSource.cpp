/*
 * Supplies the default behaviour for a source's optional operations. Operations a source must opt
 * into throw unsupportedOperation, list queries return nothing, flags return false, and image
 * handling passes data through unchanged. The default image request is built from the page's image
 * address alone, with the request defaults and kind image.
 */
#include "contract/MangaSource.h"

#include <utility>

namespace karvel {

std::vector<SourceHomeSection> MangaSource::home() { throw SourceError::unsupportedOperation(); }

std::vector<SourceListing> MangaSource::listings() { throw SourceError::unsupportedOperation(); }

SearchPage MangaSource::latest(std::int64_t) { throw SourceError::unsupportedOperation(); }

SearchPage MangaSource::updates(std::int64_t) { throw SourceError::unsupportedOperation(); }

bool MangaSource::offersUpdates() const { return false; }

bool MangaSource::hidesPaidChapters() const { return false; }

std::vector<SourceFilter> MangaSource::filters() { return {}; }

std::vector<SourceCollection> MangaSource::collections() { return {}; }

SearchPage MangaSource::collection(const std::string&, std::int64_t) {
    throw SourceError::unsupportedOperation();
}

std::vector<SourceFilterDefinition> MangaSource::availableFilters() { return {}; }

// No URL resolves by default, so callers get nullopt rather than an error.
std::optional<SourceManga> MangaSource::resolveURL(const URL&) { return std::nullopt; }

AuthenticationResult MangaSource::authenticate() { throw SourceError::unsupportedOperation(); }

RequestDescriptor MangaSource::prepareImageRequest(const SourcePage& page, const PageContext&) {
    return standardImageRequest(page);
}

// Returns the bytes it was given, so a source that does not override this leaves images untouched.
Bytes MangaSource::processImage(Bytes data, const PageContext&) { return data; }

std::vector<SourceSetting> MangaSource::settings() { return {}; }

std::optional<Bytes> MangaSource::localImageData(const SourcePage&) { return std::nullopt; }

RequestDescriptor MangaSource::standardImageRequest(const SourcePage& page) {
    return RequestDescriptor::withDefaults(page.imageURL, RequestKind::image);
}

}  // namespace karvel
