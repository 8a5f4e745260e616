#pragma once

#include <string_view>

namespace karvel {

/// Which texts a manifest may declare as a domain its source contacts: a plain,
/// lower-case, public-looking DNS name of at least two labels; never a local
/// name, an IPv4 address, a port, a path or a wildcard.
class SourceDomainPolicy {
public:
    SourceDomainPolicy() = delete;

    /// Never changes its argument: callers that accept mixed case lower-case first.
    static bool isValidDeclaredDomain(std::string_view domain) noexcept;
};

}  // namespace karvel
