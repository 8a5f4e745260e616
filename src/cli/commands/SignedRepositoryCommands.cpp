/*
 * Implements four signed-index commands: signing an existing index file, creating a one-entry
 * signed index from a package, adding a package to an existing signed index, and verifying a
 * signed index against one key. Small helpers turn argument text into keys and URLs and throw CLI
 * errors on failure. Every index decoded here passes the same validator with one entry limit.
 * Packages are listed through a RepositoryIndexAuthor set to the package's own minimum app
 * version, and each command that produces output writes it as an encoded envelope.
 */
#include <span>
#include <string>
#include <vector>

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "cli/Commands.h"
#include "cli/KeyFiles.h"
#include "cli/OptionParsing.h"
#include "cli/PackageAdmission.h"
#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryIndexAuthor.h"
#include "distribution/RepositoryIndexSignatureVerifier.h"
#include "distribution/RepositoryIndexSigner.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "packaging/RepositoryIndexValidator.h"
#include "packaging/SourceRepositoryIndex.h"

// The commands that sign, create, update and verify signed repository indexes.

namespace karvel::cli {

namespace {

// Handed to the validator for every index decoded here, both before signing and after
// verification.
constexpr std::int64_t indexEntryLimit = 5'000;
/// The largest payload repository-verify accepts.
constexpr std::int64_t verifiedPayloadLimit = 2'097'152;
/// The contract version packages are verified under when they are listed.
constexpr SemanticVersion supportedAPIVersion{1, 1, 0};

// Any base64 failure becomes invalidPublicKey rather than a usage error.
Bytes decodePublicKeyArgument(const std::string& text) {
    auto key = base64Decode(text);
    if (!key) throw CLIError::invalidPublicKey();
    return *std::move(key);
}

// Text that does not parse as a URL is a usage error.
URL parseURLArgument(const std::string& text) {
    auto url = URL::parse(text);
    if (!url) throw CLIError::usage();
    return *std::move(url);
}

// Decoding alone is not enough: the validator also runs, so a well-formed index that breaks its
// rules fails here.
SourceRepositoryIndex decodeIndex(std::string_view bytes) {
    auto index = decodeJSON(bytes, SourceRepositoryIndex::fromJSON);
    RepositoryIndexValidator(indexEntryLimit).validate(index);
    return index;
}

/// The options after the positional arguments: "--recommended" anywhere, and
/// at most one "--icon-url" pair.
struct ListingOptions {
    // Absent when no --icon-url pair is given.
    std::optional<URL> iconURL;
    /// True or absent, never false.
    std::optional<bool> recommended;
};

// The recommended flag is removed before the icon option is parsed, so that parser sees only its
// own pair; the flag itself is looked up in the original options.
ListingOptions parseListingOptions(std::span<const std::string> options) {
    ListingOptions parsed;
    parsed.iconURL = parseIconURLOption(removingRecommendedFlag(options));
    if (hasRecommendedFlag(options)) parsed.recommended = true;
    return parsed;
}

/// Packages are verified under the app version they ask for themselves.
RepositoryIndexAuthor authorFor(const SourcePackage& package, CommandContext& context) {
    // The app version is the package's own minAppVersion, so the check is made at the lowest app
    // version the package declares.
    return RepositoryIndexAuthor(
        {.supportedAPIVersion = supportedAPIVersion, .appVersion = package.manifest.minAppVersion}, context.clock);
}

void writeEnvelope(CommandContext& context, const std::string& path,
                   const SignedRepositoryIndexEnvelope& envelope) {
    // Callers build the envelope before this call, so the output file is written only after
    // signing has succeeded.
    writeOutputFile(context.fileSystem, path, envelope.encoded());
}

}  // namespace

// repository-sign <index.json> <repository-id> <key-id> <private-key-file> <output.json>
void runRepositorySignCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    const std::string& repositoryID = arguments.at(2);
    const std::string& keyID = arguments.at(3);
    // Not const, so the file's bytes can be moved into the signer.
    std::string indexBytes = readInputFile(context.fileSystem, arguments.at(1), indexToSignFileLimit);
    // The result is discarded: the index is decoded only to validate it, and a bad index throws
    // before the private key is read.
    decodeIndex(indexBytes);
    const Bytes privateKey = readPrivateKeyFile(context.fileSystem, arguments.at(4));
    // The file's bytes are what is signed, not a re-encoding of the decoded index.
    const RepositoryIndexSigner signer;
    writeEnvelope(context, arguments.at(5), signer.sign(std::move(indexBytes), repositoryID, keyID, privateKey));
    context.output.printLine("created signed repository: " + repositoryID);
    // The printed public key is derived from the private key that made the signature.
    printRepositoryKeyLines(context.output, signer.publicKey(privateKey), keyID);
}

// repository-create <package> <publisher-key> <package-url> <repository-id>
//                   <repository-key-id> <repository-private-key-file> <output.json> [options]
void runRepositoryCreateCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // The publisher key and the package URL are checked before the package file is loaded, so bad
    // arguments cost no file access.
    const Bytes publisherKey = decodePublicKeyArgument(arguments.at(2));
    const URL packageURL = parseURLArgument(arguments.at(3));
    const SourcePackage package = packageFileLoader().load(arguments.at(1), context.fileSystem);
    const std::string& repositoryID = arguments.at(4);
    const std::string& repositoryKeyID = arguments.at(5);
    const Bytes privateKey = readPrivateKeyFile(context.fileSystem, arguments.at(6));
    // Options begin at index 8, after the command name and seven positional arguments.
    const ListingOptions options = parseListingOptions(std::span(arguments).subspan(8));

    // One clock reading is passed twice, so both timestamps of the one-entry index are equal.
    const Date now = context.clock.now();
    writeEnvelope(context, arguments.at(7), authorFor(package, context)
                                       .signedIndex(package, packageURL, publisherKey, repositoryID,
                                                    repositoryKeyID, privateKey, now, now, options.iconURL,
                                                    options.recommended));
    Output& output = context.output;
    output.printLine("created repository index: " + repositoryID);
    output.printLine("source: " + package.manifest.id + " " + package.manifest.version.description());
    output.printLine("package URL: " + packageURL.text());
    // A fresh signer derives the public key from the same private key that signed the index.
    printRepositoryKeyLines(output, RepositoryIndexSigner().publicKey(privateKey), repositoryKeyID);
}

// repository-update <signed-index.json> <package> <publisher-key> <package-url> <repository-id>
//                   <repository-key-id> <repository-private-key-file> <output.json> [options]
void runRepositoryUpdateCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // Read within the signed-index size limit, the same one repository-verify uses.
    const auto existing =
        decodeJSONFile<SignedRepositoryIndexEnvelope>(context.fileSystem, arguments.at(1), signedIndexFileLimit);
    SourcePackage package = packageFileLoader().load(arguments.at(2), context.fileSystem);
    Bytes publisherKey = decodePublicKeyArgument(arguments.at(3));
    URL packageURL = parseURLArgument(arguments.at(4));
    const Bytes privateKey = readPrivateKeyFile(context.fileSystem, arguments.at(7));
    // Options begin at index 9, after eight positional arguments; not const, so the icon URL can
    // be moved out.
    ListingOptions options = parseListingOptions(std::span(arguments).subspan(9));

    const RepositoryIndexAuthor author = authorFor(package, context);
    // Built before the package is moved into the publication, because the moved-from package
    // cannot be used for printing afterwards.
    const std::string sourceLine = package.manifest.id + " " + package.manifest.version.description();
    const RepositoryPackagePublication publication{
        .package = std::move(package),
        .packageURL = std::move(packageURL),
        .publisherPublicKey = std::move(publisherKey),
        .publishedAt = context.clock.now(),
        .iconURL = std::move(options.iconURL),
        .recommended = options.recommended,
    };
    // No generation time: the author dates the index after the existing one.
    writeEnvelope(context, arguments.at(8), author.updatedSignedIndex(existing, publication, arguments.at(5),
                                                             arguments.at(6), privateKey, std::nullopt));
    // Index 5 holds the repository id and index 6 the key id.
    context.output.printLine("updated repository index: " + arguments.at(5));
    context.output.printLine("added source: " + sourceLine);
}

// repository-verify <signed-index.json> <repository-id> <key-id> <public-key>
void runRepositoryVerifyCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    // A bad key is reported before any file is opened.
    const Bytes publicKey = decodePublicKeyArgument(arguments.at(4));
    const auto envelope = decodeJSONFile<SignedRepositoryIndexEnvelope>(context.fileSystem, arguments.at(1), signedIndexFileLimit);
    const std::string& repositoryID = arguments.at(2);
    const std::string& keyID = arguments.at(3);
    const TrustedRepositoryKey key(keyID, publicKey);
    // The key must pass the trust policy before it goes into the store; a key the policy rejects
    // ends the command here.
    TrustedRepositoryKeyPolicy::validate(key);

    // The store holds only the key given on the command line.
    InMemoryTrustedRepositoryKeyStore store({key});
    // The verifier returns the signed payload bytes, capped at verifiedPayloadLimit, and only then
    // is the index inside them decoded.
    const Bytes payload =
        RepositoryIndexSignatureVerifier(store).verify(envelope, repositoryID, keyID, verifiedPayloadLimit);
    // The verified payload passes the same decode and validation as an index about to be signed.
    const SourceRepositoryIndex index = decodeIndex(payload);
    context.output.printLine("valid signed repository v" + std::to_string(index.schemaVersion) + ": " +
                             std::to_string(index.entries.size()) + " entries");
}

}  // namespace karvel::cli
