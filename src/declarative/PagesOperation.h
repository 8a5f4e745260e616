#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "contract/RequestDescriptor.h"
#include "contract/SourcePage.h"

namespace karvel {

class DeclarativeMangaSource;

/// The page images of a chapter, all or nothing: one record per page, or, when
/// the records path selects nothing, the JSON array or object embedded in the
/// body after the fallback's marker. Each page carries the response's final URL
/// as its "referer".
std::vector<SourcePage> runPagesOperation(const DeclarativeMangaSource& source, const std::string& chapterID);

/// The request that loads a page image: GET, 30 seconds, same-domain redirects,
/// one attempt, kind image, the provider's session, and a Referer from the page's
/// context or else the source's homepage origin.
RequestDescriptor imageRequest(const DeclarativeMangaSource& source, const SourcePage& page);

}  // namespace karvel
