/*
 * Publishes one declarative source as a directory of static files. `runPublication` reads the
 * configuration, manifest, payload, both signing keys and the optional resources, and validates
 * the definition. It signs the package and verifies it back. It then builds every output file in
 * memory: archive, icon, signed index, repository descriptor and landing page. Only after that
 * does it write them and print the links. An existing index is updated and a missing one is
 * created; a package already at its name must match byte for byte.
 */
#include "cli/Publication.h"

#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "cli/CLIFiles.h"
#include "cli/KeyFiles.h"
#include "cli/PublicationCommandError.h"
#include "cli/PublicationConfiguration.h"
#include "cli/PublicationLandingPage.h"
#include "contract/SourceManifest.h"
#include "declarative/DeclarativeDefinitionValidator.h"
#include "declarative/DeclarativeSourceDefinition.h"
#include "distribution/PublisherEnrollmentDescriptor.h"
#include "distribution/RepositoryEnrollmentDescriptor.h"
#include "distribution/RepositoryEnrollmentDescriptorCodec.h"
#include "distribution/RepositoryIndexAuthor.h"
#include "distribution/RepositoryIndexAuthoringError.h"
#include "distribution/RepositoryIndexSigner.h"
#include "distribution/SourcePackageDownloader.h"
#include "packaging/ArchivedSourcePackageWriter.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageSigner.h"
#include "packaging/SourcePackageVerifier.h"
#include "platform/Files.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {

/// Packages are verified and listed under this contract version.
constexpr SemanticVersion supportedAPIVersion{1, 1, 0};
// Every PNG file starts with these eight bytes; the icon must begin with them.
constexpr std::string_view pngSignature("\x89PNG\r\n\x1a\n", 8);

// Device and inode together identify a file, so a resource that reaches a key file through another
// path or a link still matches.
bool isSameFile(const FileFacts& a, const FileFacts& b) { return a.device == b.device && a.inode == b.inode; }

// The text before the last slash: "/proj/pub.json" gives "/proj", and "/pub.json" gives "/".
std::string parentDirectory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

/// An optional icon or filters file; neither may be one of the key files.
std::optional<Bytes> readResource(FileSystem& fileSystem, const std::optional<std::string>& path,
                                  const std::string& projectDirectory, const std::vector<FileFacts>& keys) {
    if (!path) return std::nullopt;
    const std::string resolved = resolveProjectPath(*path, projectDirectory);
    FileFacts facts;
    // The read fills `facts`, which are compared against both key files below.
    Bytes bytes = readInputFile(fileSystem, resolved, resourceFileLimit, &facts);
    for (const auto& key : keys) {
        // The error names the path as written in the configuration, not the resolved one.
        if (isSameFile(facts, key)) throw PublicationCommandError::unsafeResource(*path);
    }
    return bytes;
}

URL publicAddress(const PublicationConfiguration& configuration, std::string_view relativePath) {
    auto address = configuration.publicBaseURL.appendingPath(relativePath);
    // `appendingPath` gives no value when the path cannot be appended; that is reported as a bad
    // public base URL.
    if (!address) throw PublicationCommandError::invalidPublicBaseURL();
    return *std::move(address);
}

/// One file of the output directory, made in full before anything is written.
struct PlannedFile {
    std::string path;
    std::string bytes;
    /// A package file is created, never replaced; the rest are replaced.
    bool createOnly = false;
};

}  // namespace

Bytes readSigningKey(FileSystem& fileSystem, const std::string& path, FileFacts& facts) {
    // A missing key file is reported as an ENOENT system error before any read is tried.
    if (!fileSystem.attributes(path)) throw FileError(FileError::Kind::system, path, ENOENT);
    // Reset so that a read which fails early cannot leave stale facts from the caller.
    facts = FileFacts{};
    std::string text;
    try {
        text = fileSystem.readRegularFile(path, privateKeyFileLimit, &facts);
    } catch (const FileError& error) {
        // A directory or other non-regular file at the key path counts as an insecure key.
        if (error.kind() == FileError::Kind::notRegularFile) throw PublicationCommandError::insecurePrivateKey(path);
        if (error.kind() != FileError::Kind::tooLarge) throw;
        // For an oversized file, the mode the read reported decides the error: any mode other than
        // 0600 is reported as insecure first, and a 0600 file as an invalid key.
        if (facts.mode != 0600) throw PublicationCommandError::insecurePrivateKey(path);
        throw PublicationCommandError::invalidPrivateKey(path);
    }
    // Only mode exactly 0600 passes: 0400 and 0644 both fail.
    if (facts.mode != 0600) throw PublicationCommandError::insecurePrivateKey(path);
    auto key = base64Decode(text::trim(text));
    // Surrounding whitespace such as a trailing newline is trimmed, and the decoded key must be
    // exactly 32 bytes.
    if (!key || key->size() != 32) throw PublicationCommandError::invalidPrivateKey(path);
    return *std::move(key);
}

void runPublication(const std::string& configurationPath, CommandContext& context) {
    FileSystem& fileSystem = context.fileSystem;
    // The configuration's directory becomes the project directory, and every relative path in the
    // configuration resolves against it.
    const std::string configurationFile = normalizedPath(configurationPath, fileSystem.currentDirectory());
    const std::string projectDirectory = parentDirectory(configurationFile);

    const auto configuration =
        decodeJSONFile<PublicationConfiguration>(fileSystem, configurationFile, manifestFileLimit);
    // The schema version is checked before `validate()`, so a configuration of another schema is
    // never judged by this schema's rules.
    if (configuration.schemaVersion != 1)
        throw PublicationCommandError::unsupportedSchema(configuration.schemaVersion);
    configuration.validate();

    const auto& source = configuration.source;
    const std::string manifestPath = resolveProjectPath(source.manifest, projectDirectory);
    const std::string payloadPath = resolveProjectPath(source.payload, projectDirectory);
    const std::string sourceKeyPath = resolveProjectPath(source.privateKey, projectDirectory);
    const std::string repositoryKeyPath = resolveProjectPath(configuration.repository.privateKey, projectDirectory);
    const std::string outputDirectory = resolveProjectPath(configuration.outputDirectory, projectDirectory);
    // The whole output directory is meant to be uploaded, so it must not take
    // the project's secrets with it.
    if (outputDirectory == projectDirectory || isWithinDirectory(configurationFile, outputDirectory) ||
        isWithinDirectory(sourceKeyPath, outputDirectory) || isWithinDirectory(repositoryKeyPath, outputDirectory))
        throw PublicationCommandError::unsafeOutputDirectory(configuration.outputDirectory);

    const auto manifest = decodeJSONFile<SourceManifest>(fileSystem, manifestPath, manifestFileLimit);
    const Bytes payload = readInputFile(fileSystem, payloadPath, payloadFileLimit);
    // Only declarative sources are supported. The payload is decoded and validated before either
    // key is read, so a bad definition fails without touching the keys.
    if (manifest.implementation != SourceImplementation::declarative)
        throw PublicationCommandError::unsupportedImplementation(std::string(rawValue(manifest.implementation)));
    DeclarativeDefinitionValidator().validate(decodeJSON(payload, DeclarativeSourceDefinition::fromJSON));

    // Two slots, one per key, filled by `readSigningKey`; `readResource` compares each resource
    // against both.
    std::vector<FileFacts> keyFiles(2);
    const Bytes sourceKey = readSigningKey(fileSystem, sourceKeyPath, keyFiles[0]);
    const Bytes repositoryKey = readSigningKey(fileSystem, repositoryKeyPath, keyFiles[1]);
    const auto icon = readResource(fileSystem, source.icon, projectDirectory, keyFiles);
    if (icon && !icon->starts_with(pngSignature)) throw PublicationCommandError::invalidIcon(*source.icon);
    const auto filters = readResource(fileSystem, source.filters, projectDirectory, keyFiles);

    const SourcePackageSigner signer;
    // The signed package is verified with a store that trusts only the public key derived from
    // `sourceKey`, under the manifest's key id. A package that would fail that check stops here,
    // before anything is written.
    const SourcePackage package = signer.sign(manifest, payload, icon, filters, sourceKey);
    const Bytes publisherKey = signer.publicKey(sourceKey);
    {
        InMemoryTrustedSigningKeyStore store({TrustedSigningKey(manifest.signingIdentity.keyID, publisherKey)});
        SourcePackageVerifier(ManifestValidator({.manifestVersions = {1, 1},
                                                 .apiVersion = supportedAPIVersion,
                                                 .appVersion = manifest.minAppVersion}),
                              store)
            .verify(package);
    }

    const std::string version = manifest.version.description();
    // An id "example.src" with version "1.2.0" gives "packages/example.src-1.2.0.mangasource".
    const std::string packageName = "packages/" + manifest.id + "-" + version + ".mangasource";
    const URL packageURL = publicAddress(configuration, packageName);
    const Bytes archive =
        ArchivedSourcePackageWriter(ArchivedSourcePackageWriter::Limits{}, context.clock, fileSystem)
            .archiveData(package);

    std::vector<PlannedFile> files;
    const std::string packagePath = joinPath(outputDirectory, packageName);
    // Before reading, the kind and the size are compared, and the read is capped at the archive's
    // size. An identical package is not planned again, so a rerun with the same package still
    // refreshes the index and the other files.
    if (auto existing = fileSystem.attributes(packagePath)) {
        // Anything but an identical package at that name is another artifact.
        if (existing->kind != FileKind::regular || existing->size != static_cast<std::int64_t>(archive.size()) ||
            fileSystem.readRegularFile(packagePath, static_cast<std::int64_t>(archive.size())) != archive)
            throw PublicationCommandError::existingArtifactDiffers(packagePath);
    } else {
        // Marked create-only, so `writeNewFile` writes it rather than replacing a file.
        files.push_back({packagePath, archive, true});
    }
    std::optional<URL> iconURL;
    if (package.icon) {
        const std::string iconName = "icons/" + manifest.id + ".png";
        iconURL = publicAddress(configuration, iconName);
        // The icon is planned as a replaceable file at a fixed name per source id.
        files.push_back({joinPath(outputDirectory, iconName), *package.icon});
    }

    const auto& repository = configuration.repository;
    const RepositoryIndexAuthor author(
        {.supportedAPIVersion = supportedAPIVersion, .appVersion = manifest.minAppVersion}, context.clock);
    const std::string indexPath = joinPath(outputDirectory, "index.json");
    SignedRepositoryIndexEnvelope index;
    // An existing index is decoded and updated with this publication. Only
    // `sourceVersionAlreadyPublished` becomes a command error; every other authoring error
    // propagates as is.
    if (fileSystem.attributes(indexPath)) {
        const auto existing =
            decodeJSONFile<SignedRepositoryIndexEnvelope>(fileSystem, indexPath, signedIndexFileLimit);
        const RepositoryPackagePublication publication{
            .package = package,
            .packageURL = packageURL,
            .publisherPublicKey = publisherKey,
            .publishedAt = context.clock.now(),
            .iconURL = iconURL,
            .recommended = std::nullopt,
        };
        try {
            index = author.updatedSignedIndex(existing, publication, repository.id, repository.keyID, repositoryKey,
                                              std::nullopt);
        } catch (const RepositoryIndexAuthoringError& error) {
            if (error.kind() == RepositoryIndexAuthoringError::Kind::sourceVersionAlreadyPublished)
                throw PublicationCommandError::sourceVersionAlreadyPublished();
            throw;
        }
    } else {
        // A new index gets the same instant for both of the dates passed to `signedIndex`.
        const Date now = context.clock.now();
        index = author.signedIndex(package, packageURL, publisherKey, repository.id, repository.keyID, repositoryKey,
                                   now, now, iconURL, std::nullopt);
    }
    files.push_back({indexPath, index.encoded()});

    const Bytes repositoryPublicKey = RepositoryIndexSigner().publicKey(repositoryKey);
    // The descriptor carries the public index URL, the repository public key derived from its
    // private key, and that key's SHA-256 in hex.
    const RepositoryEnrollmentDescriptor descriptor(1, repository.id, repository.operatorName,
                                                    publicAddress(configuration, "index.json"),
                                                    repository.allowedDomains, repository.keyID, repositoryPublicKey,
                                                    sha256Hex(repositoryPublicKey), repository.feedbackURL);
    const RepositoryEnrollmentDescriptorCodec codec;
    files.push_back({joinPath(outputDirectory, "repository.mangarepo"), codec.encode(descriptor)});
    const URL repositoryLink = codec.importURL(descriptor);
    const PublisherEnrollmentDescriptor publisher{
        .schemaVersion = 1,
        .keyID = manifest.signingIdentity.keyID,
        .publicKey = publisherKey,
        .developerName = manifest.developer,
    };
    // The install link combines the package URL with the publisher's key id, public key and
    // developer name.
    const URL sourceLink = SourcePackageDownloader::installLink(packageURL, publisher);
    files.push_back({joinPath(outputDirectory, "index.html"),
                     publicationLandingPage(repository.operatorName, repositoryLink.text(), sourceLink.text(),
                                            manifest.name)});

    // Writing starts only here, after every file has been built. Files are written in planned
    // order: package, icon, index, descriptor, landing page.
    for (const auto& file : files) {
        if (file.createOnly) fileSystem.writeNewFile(file.path, file.bytes);
        else fileSystem.replaceFile(file.path, file.bytes);
    }

    Output& output = context.output;
    // Printed only after all writes return, so the links appear only for a directory that was
    // written.
    output.printLine("published " + manifest.name + " " + version + " into " + outputDirectory);
    output.printLine("repository link: " + repositoryLink.text());
    output.printLine("source link: " + sourceLink.text());
    output.printLine("upload only the output directory; never upload the private keys");
}

}  // namespace karvel::cli
