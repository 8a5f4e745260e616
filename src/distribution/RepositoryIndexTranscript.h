#pragma once

#include "distribution/SignedRepositoryIndexEnvelope.h"
#include "platform/Crypto.h"

namespace karvel {

/// The bytes a repository index signature covers. Signer and verifier must
/// build identical bytes, so every detail of the layout is part of the format.
class RepositoryIndexTranscript {
public:
    RepositoryIndexTranscript() = delete;

    /// Seven length-prefixed lines ("<UTF-8 byte count>:<value>") joined by LF,
    /// no final LF: a fixed tag, the envelope version, the repository, the
    /// payload's size and SHA-256, the key identifier and the algorithm. The
    /// signature text is left out, and the payload enters only by its digest.
    static Bytes data(const SignedRepositoryIndexEnvelope& envelope);
};

}  // namespace karvel
