#pragma once

#include <cstdint>

#include "contract/SearchPage.h"

namespace karvel {

class DeclarativeMangaSource;

/// One page of the updates feed: the updates run with repeated manga removed,
/// then, as the definition asks, only the manga found on the latest pages around
/// it (page − 1 to page + 1, from 1), then only dated ones, newest first. `page`
/// and `hasNextPage` are the updates run's. Without an updates operation,
/// `unsupportedOperation`.
SearchPage runUpdatesFeed(const DeclarativeMangaSource& source, std::int64_t page);

}  // namespace karvel
