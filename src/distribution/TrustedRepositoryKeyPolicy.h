#pragma once

#include <string>

#include "distribution/TrustedRepositoryKey.h"

namespace karvel {

/// The rules a trusted repository key meets, and its fingerprint.
class TrustedRepositoryKeyPolicy {
public:
    TrustedRepositoryKeyPolicy() = delete;

    /// Lower-case hexadecimal SHA-256 of the raw public key, for publishers and
    /// repositories alike; the identifier does not enter it.
    static std::string fingerprint(const TrustedRepositoryKey& key);
};

}  // namespace karvel
