#pragma once

#include <string_view>

namespace karvel {

/// Whether a host names the user's own machine or local network. The request gate
/// asks it for one thing only: whether a self-hosted server may be reached over
/// plain http.
class PrivateNetworkPolicy {
public:
    PrivateNetworkPolicy() = delete;

    /// A pure test of the text: nothing is resolved. Accepts IPv6 literals with or
    /// without their brackets.
    static bool isPrivate(std::string_view host);
};

}  // namespace karvel
