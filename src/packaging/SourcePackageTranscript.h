#pragma once

#include "contract/SourceManifest.h"
#include "platform/Crypto.h"

namespace karvel {

/// The canonical bytes a package signature covers. Signer and verifier must
/// build identical bytes, so every detail of the layout is part of the format.
class SourcePackageTranscript {
public:
    SourcePackageTranscript() = delete;

    /// Length-prefixed lines ("<UTF-8 byte count>:<value>") joined by LF, no final LF.
    /// `maxAppVersion` and the signature text are left out so that neither
    /// affects a signature; hashes are lower-cased for the same reason.
    static Bytes data(const SourceManifest& manifest);
};

}  // namespace karvel
