/*
 * Describes the MangaThemesia baseline factory's refusal as the name of its case, so the text
 * matches the enumerator.
 */
#include "mihon-migration/MangaThemesiaBaselineError.h"

namespace karvel {

std::string MangaThemesiaBaselineError::description() const {
    switch (kind_) {
    case Kind::invalidBaseURL: return "invalidBaseURL";
    case Kind::invalidLanguage: return "invalidLanguage";
    case Kind::invalidName: return "invalidName";
    }
    return "unknown";
}

}  // namespace karvel
