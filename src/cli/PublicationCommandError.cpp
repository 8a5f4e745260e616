/*
 * Maps each publish error kind to the text shown to the user. Kinds that carry a path, version or
 * implementation value append that payload; the kinds built without one return their fixed rule
 * alone.
 */
#include "cli/PublicationCommandError.h"

namespace karvel::cli {

// The public address, domain list and already-published kinds end without a payload. Every other
// kind ends in ": " followed by its payload, so a kind made with an empty string would end right
// after that space.
std::string PublicationCommandError::description() const {
    switch (kind_) {
    case Kind::unsupportedSchema: return "unsupported publication configuration schema: " + payload_;
    case Kind::unsupportedImplementation:
        return "one-command publication currently admits declarative sources, not " + payload_;
    case Kind::unsafePath: return "publication path must stay inside the project directory: " + payload_;
    case Kind::insecurePrivateKey: return "private key must be a regular non-symlink file with mode 0600: " + payload_;
    case Kind::invalidPrivateKey: return "private key is not base64-encoded Ed25519 data: " + payload_;
    case Kind::existingArtifactDiffers: return "refusing to replace a different published artifact: " + payload_;
    case Kind::invalidPublicBaseURL:
        return "publicBaseURL must be your real HTTPS hosting directory, without credentials or a fragment";
    case Kind::invalidAllowedDomains:
        return "allowedDomains must be sorted, lowercase, unique host names and include the public host";
    case Kind::sourceVersionAlreadyPublished:
        return "this source version is already in the repository; increase the manifest version";
    case Kind::unsafeOutputDirectory:
        return "outputDirectory must not be the project directory or hold its configuration or private keys: " +
               payload_;
    case Kind::unsafeResource: return "source icon and filters must not be private key files: " + payload_;
    case Kind::invalidIcon: return "source icon must be a PNG image: " + payload_;
    }
    // Reached only if kind_ holds a value outside the enumeration, since every listed kind returns
    // inside the switch.
    return "publication failed";
}

}  // namespace karvel::cli
