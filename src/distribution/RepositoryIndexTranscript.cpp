/*
 * Serialises the signed fields of an envelope into the exact transcript bytes that both signing
 * and verification pass to Ed25519.
 */
#include "distribution/RepositoryIndexTranscript.h"

#include <string>
#include <string_view>

#include "packaging/TranscriptLine.h"

namespace karvel {

Bytes RepositoryIndexTranscript::data(const SignedRepositoryIndexEnvelope& envelope) {
    const RepositorySigningIdentity& identity = envelope.signingIdentity;
    Bytes out;
    // The reserve only presizes the buffer. A low estimate costs a reallocation and never changes
    // the output.
    out.reserve(160 + envelope.repositoryID.size() + identity.keyID.size() + identity.algorithm.size());
    appendTranscriptLine(out, "source-repository-envelope-v1");
    appendTranscriptLine(out, std::to_string(envelope.envelopeVersion));
    appendTranscriptLine(out, envelope.repositoryID);
    appendTranscriptLine(out, std::to_string(envelope.payload.size()));
    // The payload enters only by its digest, so the transcript stays small whatever the payload's
    // size.
    appendTranscriptLine(out, sha256Hex(envelope.payload));
    appendTranscriptLine(out, identity.keyID);
    appendTranscriptLine(out, identity.algorithm);
    return out;
}

}  // namespace karvel
