/*
 * Builds command-line errors and their messages. Three factory functions create errors whose kind
 * carries a text payload: an option name, an optional reason or a source ID. `description` maps
 * every kind to a fixed sentence and inserts the payload only for those three kinds. The usage
 * kind returns `usageText`, which is built once by joining the command forms behind a "usage:
 * karvel " prefix.
 */
#include "cli/CLIError.h"

#include <array>

namespace karvel::cli {

// The option text becomes the payload that `description` puts between "resource option " and " was
// given more than once".
CLIError CLIError::duplicateResourceOption(std::string option) {
    return CLIError(Kind::duplicateResourceOption, std::move(option));
}

// The reason may be absent. `std::nullopt` yields the bare sentence, while a reason "x" yields
// "source has no safe baseline draft: x".
CLIError CLIError::draftUnavailable(std::optional<std::string> reason) {
    return CLIError(Kind::draftUnavailable, std::move(reason));
}

// The source ID is the payload that `description` places after "package ".
CLIError CLIError::packageHasNoIcon(std::string sourceID) {
    return CLIError(Kind::packageHasNoIcon, std::move(sourceID));
}

// Only the three kinds made by the factories above read `payload_`. Every other kind returns a
// constant sentence whatever the payload holds.
std::string CLIError::description() const {
    switch (kind_) {
    case Kind::duplicateResourceOption:
        // `value_or("")` means a missing payload gives an empty option name instead of
        // dereferencing an empty optional.
        return "resource option " + payload_.value_or("") + " was given more than once";
    case Kind::draftUnavailable: {
        std::string text = "source has no safe baseline draft";
        // The ": reason" suffix is added only when a reason was given, so no dangling colon
        // appears.
        if (payload_) text += ": " + *payload_;
        return text;
    }
    case Kind::packageHasNoIcon:
        return "package " + payload_.value_or("") +
               " carries no icon.png, so catalogues can only show its initial";
    case Kind::usage:
        // The usage kind shares the one cached string from `usageText`, so its message always
        // matches the forms list below.
        return usageText();
    case Kind::invalidPublicKey:
        return "public key must be base64-encoded Ed25519 raw key data";
    case Kind::invalidPrivateKey:
        return "private key file must contain base64-encoded Ed25519 raw key data";
    case Kind::insecurePrivateKeyFile:
        return "private key must be a regular, non-symlink file readable only by its owner (mode 0600)";
    case Kind::inputNotRegularFile:
        return "input must be a regular, non-symlink file";
    case Kind::inputTooLarge:
        return "input exceeds the supported size limit";
    case Kind::outputAlreadyExists:
        return "output already exists";
    case Kind::cannotWriteOutput:
        return "could not create output";
    case Kind::invalidUTF8:
        return "source input must be UTF-8";
    case Kind::invalidCorpus:
        return "corpus must be a regular Keiyoushi-style repository tree within tooling limits";
    case Kind::invalidQuery:
        return "health-check query must contain 1 to 256 UTF-8 bytes";
    case Kind::invalidLanguage:
        return "language must be a lowercase ISO-style code such as en or pt-br";
    case Kind::corpusGroupNotFound:
        return "requested corpus group was not found";
    }
    // This line runs only when `kind_` holds a value outside the listed enumerators, because every
    // case above returns.
    return "unknown command-line error";
}

namespace {

// The forms users are shown; the live definition commands and the
// "--recommended" flag are deliberately left out, yet still accepted.
constexpr std::array<std::string_view, 29> usageForms = {
    "init <provider-https-url> <output-directory> [--name <name>] [--developer <name>] "
    "[--language <code>] [--format <html|json>] [--public-url <https-url>]",
    "publish <orvane-publish.json>",
    "key-generate <private-key-file>",
    "manifest <manifest.json>",
    "repository <index.json>",
    "repository-enrollment <file.mangarepo>",
    "repository-enrollment-create <repository-id> <operator-name> <index-https-url> "
    "<allowed-domains-comma-separated> <key-id> <public-key-base64> <output.mangarepo>",
    "repository-sign <index.json> <repository-id> <key-id> <private-key-file> <output.json>",
    "repository-create <source.mangasource> <publisher-public-key-base64> <package-https-url> "
    "<repository-id> <repository-key-id> <repository-private-key-file> "
    "<signed-index-output.json> [--icon-url <https-url>]",
    "repository-update <existing-signed-index.json> <source.mangasource> "
    "<publisher-public-key-base64> <package-https-url> <repository-id> <repository-key-id> "
    "<repository-private-key-file> <updated-signed-index-output.json> [--icon-url <https-url>]",
    "repository-verify <signed-index.json> <repository-id> <key-id> <public-key-base64>",
    "definition <source.json>",
    "package <source.mangasource> <public-key-base64>",
    "package-icon <source.mangasource> <output.png>",
    "package-create <manifest.json> <payload> <private-key-file> <output.mangasource> "
    "[--icon <icon.png>] [--filters <filters.json>]",
    "mihon-analyze <source.kt> [support.kt ...]",
    "mihon-convert <source.kt> [support.kt ...]",
    "mihon-corpus <repository-root> [revision]",
    "mihon-madara-profile <source.kt> [support.kt ...]",
    "mihon-madara-corpus <repository-root> [revision]",
    "mihon-madara-live-health <repository-root> <group-id> <query>",
    "mihon-madara-draft <repository-root> <group-id>",
    "mihon-mangathemesia-profile <source.kt> [support.kt ...]",
    "mihon-mangathemesia-corpus <repository-root> [revision]",
    "mihon-mangathemesia-drafts <repository-root> [revision]",
    "mihon-mangathemesia-live-health <repository-root> <group-id> <query>",
    "madara-template <name> <language> <base-url>",
    "mangathemesia-template <name> <language> <base-url>",
    "fixture-health",
};

// The " | " separator goes only between forms, never before the first. The first two give "usage:
// karvel init <provider-https-url> ... | publish <orvane-publish.json>". Adjacent literals inside
// one form were already joined by the compiler into a single entry.
std::string joinUsageForms() {
    std::string text = "usage: karvel ";
    for (std::size_t i = 0; i < usageForms.size(); ++i) {
        if (i > 0) text += " | ";
        text += usageForms[i];
    }
    return text;
}

}  // namespace

const std::string& usageText() {
    // A function-local static is built on the first call, and C++11 makes that initialisation
    // thread-safe. Later calls return the same string, and the returned reference stays valid for
    // the rest of the program.
    static const std::string text = joinUsageForms();
    return text;
}

}  // namespace karvel::cli
