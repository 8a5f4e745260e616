/*
 * Names store failures and implements the store file. read checks the file's kind and size before
 * reading bytes, then parses them and requires schemaVersion 1. encode puts a collection beside
 * schemaVersion and enforces the byte limit. write encodes first, then creates directories and
 * replaces the file. File, parse and encoding errors map to PersistedStoreFailure cases, and Rules
 * picks the mapping for read and encoding failures.
 */
#include "platform/PersistedStore.h"

#include <filesystem>

#include "platform/JSONReader.h"
#include "platform/JSONWriter.h"
#include "platform/TextualForm.h"

namespace karvel {

std::string describePersistedStoreFailure(PersistedStoreFailureKind kind, std::int64_t actual, std::int64_t maximum) {
    switch (kind) {
    case PersistedStoreFailureKind::dataTooLarge:
        return TextualForm("dataTooLarge")
            .labelled("actual", TextualForm::integer(actual))
            .labelled("maximum", TextualForm::integer(maximum))
            .str();
    case PersistedStoreFailureKind::fileNotRegular: return "fileNotRegular";
    case PersistedStoreFailureKind::invalidData: return "invalidData";
    case PersistedStoreFailureKind::writeFailed: return "writeFailed";
    }
    return "invalidData";
}

PersistedStoreFile::PersistedStoreFile(std::optional<std::string> path, std::int64_t maximumBytes, Rules rules,
                                       FileSystem& fileSystem)
    : path_(std::move(path)), maximumBytes_(maximumBytes), rules_(std::move(rules)), fileSystem_(&fileSystem) {
    assert(maximumBytes > 0 && "a store's byte limit must be positive");
}

std::optional<JSONValue> PersistedStoreFile::read() const {
    if (!path_) return std::nullopt;
    // The kind is looked at before anything is opened, so a FIFO or a device is
    // refused without a read that could block.
    std::optional<FileAttributes> attributes;
    try {
        attributes = fileSystem_->attributes(*path_);
    } catch (const FileError&) {
        // A failed attributes lookup counts as a file that is not regular.
        throw PersistedStoreFailure::fileNotRegular();
    }
    // No attributes means nothing exists at the path: an empty store, not an error.
    if (!attributes) return std::nullopt;
    if (attributes->kind != FileKind::regular) throw PersistedStoreFailure::fileNotRegular();
    // The size comes from the attributes, so an oversized file is refused without being read.
    if (attributes->size > maximumBytes_) throw PersistedStoreFailure::dataTooLarge(attributes->size, maximumBytes_);

    std::string bytes;
    try {
        bytes = fileSystem_->readRegularFile(*path_, maximumBytes_);
    } catch (const FileError& error) {
        // The file changed since it was looked at.
        if (error.kind() == FileError::Kind::notRegularFile) throw PersistedStoreFailure::fileNotRegular();
        if (error.kind() == FileError::Kind::tooLarge) {
            throw PersistedStoreFailure::dataTooLarge(error.size(), maximumBytes_);
        }
        // Any other read error reaches the caller as the platform's FileError only under
        // ReadFailure::passedOn.
        if (rules_.readFailure == ReadFailure::passedOn) throw;
        throw PersistedStoreFailure::invalidData();
    }

    try {
        JSONValue root = readJSON(bytes);
        // A root without schemaVersion 1 is refused the same as unparseable bytes.
        if (JSONField(root)["schemaVersion"].integer() != 1) throw PersistedStoreFailure::invalidData();
        return root;
    } catch (const JSONReadError&) {
        throw PersistedStoreFailure::invalidData();
    } catch (const JSONDecodingError&) {
        throw PersistedStoreFailure::invalidData();
    }
}

std::string PersistedStoreFile::encode(JSONValue collection) const {
    std::string bytes;
    try {
        bytes = writeJSON(JSONValue::object({{"schemaVersion", 1}, {rules_.collectionKey, std::move(collection)}}),
                          {.sortedKeys = true});
    } catch (const JSONEncodingError&) {
        if (rules_.encodingFailure == EncodingFailure::writeFailed) throw PersistedStoreFailure::writeFailed();
        throw PersistedStoreFailure::invalidData();
    }
    const auto size = static_cast<std::int64_t>(bytes.size());
    // The limit applies to the encoded bytes, so a file that read() would refuse as too large is
    // never written.
    if (size > maximumBytes_) throw PersistedStoreFailure::dataTooLarge(size, maximumBytes_);
    return bytes;
}

void PersistedStoreFile::write(JSONValue collection) const {
    if (!path_) return;
    // Encoding comes first, so a collection that is too large or cannot be encoded fails before
    // any directory is created.
    const std::string bytes = encode(std::move(collection));
    try {
        std::string directory = std::filesystem::path(*path_).parent_path().string();
        // A bare file name has an empty parent path, so the current directory is used.
        fileSystem_->createDirectories(directory.empty() ? "." : directory);
        if (const auto existing = fileSystem_->attributes(*path_); existing && existing->kind != FileKind::regular) {
            // This failure is no FileError, so it passes the catch below unchanged.
            throw PersistedStoreFailure::fileNotRegular();
        }
        fileSystem_->replaceFile(*path_, bytes);
    } catch (const FileError&) {
        // Any file system error while writing, including one from creating directories, becomes
        // writeFailed.
        throw PersistedStoreFailure::writeFailed();
    }
}

}  // namespace karvel
