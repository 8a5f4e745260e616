#pragma once

#include <optional>
#include <string_view>

#include "packaging/SourcePackage.h"

namespace karvel {

/// Turns an author's manifest and files into a signed package with an Ed25519
/// private key given as its 32 raw bytes. Holds no key between calls.
class SourcePackageSigner {
public:
    /// Writes the computed hashes into the manifest, drops `maxAppVersion` and
    /// signs the transcript. Throws SourcePackageAuthoringError
    /// (`unsupportedImplementation`, `unsupportedSignatureAlgorithm`, `invalidPrivateKey`).
    SourcePackage sign(const SourceManifest& manifest, const Bytes& payload,
                       const std::optional<Bytes>& icon, const std::optional<Bytes>& filters,
                       std::string_view privateKey) const;

    /// The 32 raw public-key bytes; `invalidPrivateKey` unless 32 bytes are given.
    Bytes publicKey(std::string_view privateKey) const;
};

}  // namespace karvel
