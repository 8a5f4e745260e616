/*
 * Keeps the enrolled-repository records in a map keyed by id, and one mutex is held for the whole
 * of each public method. Every method first calls loadIfNeeded, which fills the map from the file
 * once it succeeds. To change the map, a method copies it, writes the copy through persist, and
 * then swaps the copy in. validate is applied both to records passed to add and to every record
 * read from the file.
 */
#include "distribution/TrustedRepositoryRegistry.h"

#include <algorithm>
#include <functional>

#include "distribution/RepositoryOperatorName.h"
#include "distribution/SourceRepositoryConfigurationValidator.h"
#include "distribution/TrustedRepositoryRegistryError.h"
#include "platform/Regex.h"

namespace karvel {

namespace {

bool isFingerprint(const std::string& text) {
    // Exactly 64 characters from 0-9 and a-f; a fingerprint with an upper-case "A" fails.
    static const Regex pattern("^[a-f0-9]{64}$");
    return pattern.matches(text);
}

bool isStrictlyAscending(const std::vector<std::string>& domains) {
    // greater_equal finds the first pair where a domain is not less than the one after it:
    // {"b","a"} and {"a","a"} both stop at their first pair. Zero or one domain returns end and
    // counts as ascending.
    return std::adjacent_find(domains.begin(), domains.end(), std::greater_equal<>()) == domains.end();
}

/// Throws the registry's own error for a failure of its file.
template <class Operation>
auto onRegistryFile(Operation&& operation) {
    // A PersistedStoreFailure from the file layer is turned into the registry's own error through
    // storeErrorFor; any other exception passes through unchanged.
    try {
        return operation();
    } catch (const PersistedStoreFailure& failure) {
        throw storeErrorFor<TrustedRepositoryRegistryError>(failure);
    }
}

std::string parentOf(const std::string& path) {
    // "a/b/c.json" gives "a/b", "/c.json" gives "/", and "c.json" gives empty text, which persist
    // takes as no directory to create.
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

// The file layer keeps the records under the "records" key, which is the key loadIfNeeded reads
// back.
TrustedRepositoryRegistry::TrustedRepositoryRegistry(std::optional<std::string> storagePath,
                                                     std::int64_t maximumPersistedBytes, FileSystem& fileSystem)
    : file_(std::move(storagePath), maximumPersistedBytes,
            {.collectionKey = "records",
             .readFailure = PersistedStoreFile::ReadFailure::passedOn,
             .encodingFailure = PersistedStoreFile::EncodingFailure::writeFailed},
            fileSystem),
      fileSystem_(&fileSystem) {}

std::vector<TrustedRepositoryRecord> TrustedRepositoryRegistry::allRecords() {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    std::vector<TrustedRepositoryRecord> all;
    all.reserve(records_.size());
    // The map is ordered by id, which is what keeps the result sorted.
    for (const auto& [id, record] : records_) all.push_back(record);
    return all;
}

std::optional<TrustedRepositoryRecord> TrustedRepositoryRegistry::record(const std::string& id) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    if (auto found = records_.find(id); found != records_.end()) return found->second;
    return std::nullopt;
}

void TrustedRepositoryRegistry::add(const TrustedRepositoryRecord& record) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    // Validation runs before the conflict check, so an invalid record is reported as invalidRecord
    // even when its id is already taken.
    validate(record);
    if (auto found = records_.find(record.id); found != records_.end()) {
        // Adding an identical record returns without a write; a difference in any field, including
        // enrolledAt, is a conflict.
        if (found->second == record) return;
        throw TrustedRepositoryRegistryError::repositoryConflict(record.id);
    }
    // Works on a copy, so if persist throws, records_ still holds the previous set.
    Records changed = records_;
    changed.emplace(record.id, record);
    persist(changed);
    records_ = std::move(changed);
}

std::optional<TrustedRepositoryRecord> TrustedRepositoryRegistry::remove(const std::string& id) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    auto found = records_.find(id);
    if (found == records_.end()) return std::nullopt;
    Records changed = records_;
    auto removed = changed.extract(id);
    persist(changed);
    records_ = std::move(changed);
    return std::move(removed.mapped());
}

std::vector<TrustedRepositoryRecord> TrustedRepositoryRegistry::records(const std::string& keyID) {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    std::vector<TrustedRepositoryRecord> using_;
    for (const auto& [id, record] : records_)
        if (record.keyID == keyID) using_.push_back(record);
    return using_;
}

void TrustedRepositoryRegistry::validate(const TrustedRepositoryRecord& record) {
    // The cheap local checks run first. The configuration validator is consulted only when all of
    // them pass, and any Error it throws becomes invalidRecord.
    bool valid = isValidRepositoryOperatorName(record.operatorName) && isStrictlyAscending(record.allowedDomains) &&
                 isFingerprint(record.keyFingerprint);
    if (valid) {
        try {
            SourceRepositoryConfigurationValidator().validate(record.configuration());
        } catch (const Error&) {
            valid = false;
        }
    }
    if (!valid) throw TrustedRepositoryRegistryError::invalidRecord();
}

void TrustedRepositoryRegistry::loadIfNeeded() {
    if (hasLoaded_) return;
    const auto& path = file_.path();
    // With no path the registry is memory-only, and with a path but no file it starts empty. In
    // both cases the load is marked done, so a file that appears later is not read.
    if (!path || !fileSystem_->exists(*path)) {
        hasLoaded_ = true;
        return;
    }
    // If this throws, hasLoaded_ stays false and the next call reads the file again.
    const auto root = onRegistryFile([&] { return file_.read(); });
    // The file vanished since it was looked for.
    if (!root) throw TrustedRepositoryRegistryError::fileNotRegular();

    std::vector<TrustedRepositoryRecord> records;
    try {
        // Any Error while decoding the list becomes invalidData, and the file is refused whole
        // rather than keeping the records that did decode.
        records = JSONField(*root)["records"].list<TrustedRepositoryRecord>(TrustedRepositoryRecord::fromJSON);
    } catch (const Error&) {
        throw TrustedRepositoryRegistryError::invalidData();
    }
    Records loaded;
    for (auto& record : records) {
        // A record that decodes but fails validation throws invalidRecord out of the load, and
        // hasLoaded_ stays false.
        validate(record);
        std::string id = record.id;
        // emplace returns false for an id already loaded, so a file that lists one id twice is
        // refused.
        if (!loaded.emplace(std::move(id), std::move(record)).second)
            throw TrustedRepositoryRegistryError::invalidData();
    }
    // records_ is replaced only after every record has passed, so a refused file leaves the map as
    // it was.
    records_ = std::move(loaded);
    hasLoaded_ = true;
}

void TrustedRepositoryRegistry::persist(const Records& records) {
    const auto& path = file_.path();
    // Memory-only: there is nothing to write, and the caller still commits the change to memory.
    if (!path) return;
    JSONValue::Array encodedRecords;
    encodedRecords.reserve(records.size());
    for (const auto& [id, record] : records) encodedRecords.push_back(record.toJSON());
    // The records are encoded before any directory is created, so an encoding failure leaves the
    // disk untouched.
    const std::string bytes = onRegistryFile([&] { return file_.encode(JSONValue::array(std::move(encodedRecords))); });
    try {
        // Any Error from creating the parent directories or replacing the file becomes
        // writeFailed, and the caller then skips its memory update.
        if (auto parent = parentOf(*path); !parent.empty()) fileSystem_->createDirectories(parent);
        fileSystem_->replaceFile(*path, bytes);
    } catch (const Error&) {
        throw TrustedRepositoryRegistryError::writeFailed();
    }
}

}  // namespace karvel
