/*
 * Computes the listing order of corpus groups by sorting their indices, leaving the groups
 * themselves in place.
 */
#include "mihon-migration/MihonCorpusGroup.h"

#include <algorithm>
#include <numeric>

#include "mihon-migration/TextOrdering.h"

namespace karvel {

std::vector<std::size_t> corpusGroupOrder(const std::vector<MihonCorpusGroup>& groups) {
    std::vector<std::string> keys;
    keys.reserve(groups.size());
    // The canonical keys are computed once up front, so the comparator only indexes into them and
    // does not recompute them on each comparison.
    for (const auto& group : groups) keys.push_back(mihon::canonicalKey(group.id));
    std::vector<std::size_t> order(groups.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

}  // namespace karvel
