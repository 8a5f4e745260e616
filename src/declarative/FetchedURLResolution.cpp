/*
 * Turns link text from a fetched response into a URL, keeping absolute references as they are and
 * resolving relative ones against the base.
 */
#include "declarative/FetchedURLResolution.h"

namespace karvel {

std::optional<URL> resolveFetchedURL(const URL& base, std::string_view text) {
    auto reference = URL::parseFetched(text);
    if (!reference) return std::nullopt;
    if (reference->isAbsolute()) return reference;
    auto resolved = base.resolve(*reference);
    if (!resolved || !resolved->isAbsolute()) return std::nullopt;
    return resolved;
}

}  // namespace karvel
