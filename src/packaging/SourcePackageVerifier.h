#pragma once

#include "contract/ManifestValidator.h"
#include "packaging/SourcePackage.h"
#include "packaging/TrustedSigningKeyProviding.h"

namespace karvel {

/// Decides whether a loaded package may be trusted: manifest rules, payload and
/// resource hashes, and the signature under the key a store trusts for its key id.
class SourcePackageVerifier {
public:
    /// `keyStore` must outlive the verifier.
    SourcePackageVerifier(ManifestValidator manifestValidator, TrustedSigningKeyProviding& keyStore)
        : manifestValidator_(manifestValidator), keyStore_(&keyStore) {}

    const ManifestValidator& manifestValidator() const noexcept { return manifestValidator_; }
    TrustedSigningKeyProviding& keyStore() const noexcept { return *keyStore_; }

    /// Throws the SourcePackageError of the first failed check, in a fixed order;
    /// the errors of the validator are reduced to `manifestInvalid`, and anything
    /// the store throws, short of running out of memory, to
    /// `trustedKeyStoreUnavailable`.
    void verify(const SourcePackage& package) const;

private:
    ManifestValidator manifestValidator_;
    TrustedSigningKeyProviding* keyStore_;
};

}  // namespace karvel
