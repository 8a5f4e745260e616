#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contract/AuthenticationResult.h"
#include "contract/PageContext.h"
#include "contract/RequestDescriptor.h"
#include "contract/SearchPage.h"
#include "contract/SourceChapter.h"
#include "contract/SourceCollection.h"
#include "contract/SourceError.h"
#include "contract/SourceFilter.h"
#include "contract/SourceFilterDefinition.h"
#include "contract/SourceHomeSection.h"
#include "contract/SourceListing.h"
#include "contract/SourceManga.h"
#include "contract/SourceManifest.h"
#include "contract/SourcePage.h"
#include "contract/SourceSetting.h"
#include "platform/Crypto.h"
#include "platform/URL.h"

namespace karvel {

/// The interface through which the rest of the system uses a source. Operations
/// block and fail with `SourceError`. Every source provides the first five
/// members; the others have defaults, so a source that only searches and reads
/// still serves. The defaults hold no state and do no I/O.
class MangaSource {
public:
    virtual ~MangaSource() = default;

    virtual const SourceManifest& manifest() const = 0;
    virtual SearchPage search(const std::string& query, const std::vector<SourceFilter>& filters,
                              std::int64_t page) = 0;
    virtual SourceManga manga(const std::string& id) = 0;
    virtual std::vector<SourceChapter> chapters(const std::string& mangaID) = 0;
    virtual std::vector<SourcePage> pages(const std::string& chapterID) = 0;

    /// Default: unsupportedOperation.
    virtual std::vector<SourceHomeSection> home();
    /// Default: unsupportedOperation.
    virtual std::vector<SourceListing> listings();
    /// Default: unsupportedOperation.
    virtual SearchPage latest(std::int64_t page);
    /// Default: unsupportedOperation.
    virtual SearchPage updates(std::int64_t page);
    /// Default: false.
    virtual bool offersUpdates() const;
    /// Default: false.
    virtual bool hidesPaidChapters() const;
    /// Default: none.
    virtual std::vector<SourceFilter> filters();
    /// Default: none.
    virtual std::vector<SourceCollection> collections();
    /// Default: unsupportedOperation.
    virtual SearchPage collection(const std::string& id, std::int64_t page);
    /// Default: none.
    virtual std::vector<SourceFilterDefinition> availableFilters();
    /// Default: no title, for every URL.
    virtual std::optional<SourceManga> resolveURL(const URL& url);
    /// Default: unsupportedOperation.
    virtual AuthenticationResult authenticate();
    /// Default: the standard image request for the page.
    virtual RequestDescriptor prepareImageRequest(const SourcePage& page, const PageContext& context);
    /// Default: the bytes unchanged.
    virtual Bytes processImage(Bytes data, const PageContext& context);
    /// Default: none.
    virtual std::vector<SourceSetting> settings();
    /// Default: none, for every page.
    virtual std::optional<Bytes> localImageData(const SourcePage& page);

    /// A GET of the page's image address with the request defaults and kind image.
    /// The page's index and context take no part: a source that needs headers, a
    /// referrer or a session for its images prepares its own request.
    static RequestDescriptor standardImageRequest(const SourcePage& page);
};

}  // namespace karvel
