/*
 * Builds a NetworkPolicy by storing each limit exactly as given, with no clamping or defaulting,
 * and ends the process when the timeout range is empty. No instance with minimumTimeout above
 * maximumTimeout can therefore exist for the gate to read.
 */
#include "networking/NetworkPolicy.h"

#include <cstdio>
#include <cstdlib>

namespace karvel {

NetworkPolicy::NetworkPolicy(std::int64_t maximumRequestBodyBytes, std::int64_t maximumResponseBytes,
                             std::int64_t maximumURLBytes, std::int64_t maximumQueryItemCount,
                             std::int64_t maximumQueryItemNameBytes, std::int64_t maximumQueryItemValueBytes,
                             double minimumTimeout, double maximumTimeout, std::int64_t requestsPerWindow,
                             std::int64_t imageRequestsPerWindow, double rateLimitWindow,
                             std::set<std::string> allowedHeaderNames)
    : maximumRequestBodyBytes_(maximumRequestBodyBytes),
      maximumResponseBytes_(maximumResponseBytes),
      maximumURLBytes_(maximumURLBytes),
      maximumQueryItemCount_(maximumQueryItemCount),
      maximumQueryItemNameBytes_(maximumQueryItemNameBytes),
      maximumQueryItemValueBytes_(maximumQueryItemValueBytes),
      minimumTimeout_(minimumTimeout),
      maximumTimeout_(maximumTimeout),
      requestsPerWindow_(requestsPerWindow),
      imageRequestsPerWindow_(imageRequestsPerWindow),
      rateLimitWindow_(rateLimitWindow),
      allowedHeaderNames_(std::move(allowedHeaderNames)) {
    // Checked in every build: a policy with an empty timeout range would refuse
    // every request, and only program constants can build one.
    if (!(minimumTimeout_ <= maximumTimeout_)) {
        // A NaN in either timeout also fails the <= test and ends up here. Writing to stderr and
        // aborting, rather than throwing, means a bad policy cannot be caught and used.
        std::fputs("NetworkPolicy: minimumTimeout exceeds maximumTimeout\n", stderr);
        std::abort();
    }
}

}  // namespace karvel
