#pragma once

#include <string>

#include "cli/Output.h"
#include "contract/MangaSource.h"

namespace karvel::cli {

// What the trace, updates and collections checks print once their source is
// built. Each awaits one source operation at a time and prints a step's line
// before the next request starts, so the lines of the steps that succeeded stay
// when a later one fails.

/// Follows `query` as a reader would: search page 1 (the query as typed, no
/// filters), the details and chapters of the first result, the pages of its first
/// chapter; one line per step. Ends early, without error, on an empty search page
/// or an empty chapter list. A failed operation propagates.
void traceQuery(MangaSource& source, const std::string& query, Output& output);

/// Updates pages 1 and 2, each a page line and up to four item lines. Page 2 is
/// asked for whatever page 1 said, so a wrong "no next page" shows. A failed
/// page propagates.
void printUpdatesPages(MangaSource& source, Output& output);

/// Page 1 of every collection the source offers, in its order: one shelf line
/// each. A failed shelf is a FAILED line and the next shelf follows; a failed
/// `collections()` propagates.
void printShelves(MangaSource& source, Output& output);

}  // namespace karvel::cli
