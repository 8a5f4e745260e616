#include "distribution/TrustedRepositoryRegistry.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include "distribution/RepositoryOperatorName.h"
#include "distribution/SourceRepositoryConfigurationValidator.h"
#include "distribution/TrustedRepositoryRegistryError.h"
#include "platform/JSONWriter.h"
#include "platform/Regex.h"

namespace karvel {

namespace {

constexpr std::int64_t registrySchemaVersion = 1;

bool isFingerprint(const std::string& text) {
    static const Regex pattern("^[a-f0-9]{64}$");
    return pattern.matches(text);
}

bool isStrictlyAscending(const std::vector<std::string>& domains) {
    return std::adjacent_find(domains.begin(), domains.end(), std::greater_equal<>()) == domains.end();
}

/// The decoded document, before its records are checked.
struct RegistryDocument {
    std::int64_t schemaVersion = 0;
    std::vector<TrustedRepositoryRecord> records;
};

RegistryDocument decodeDocument(std::string_view bytes) {
    try {
        return decodeJSON(bytes, [](const JSONField& root) {
            RegistryDocument document;
            document.records = root["records"].list<TrustedRepositoryRecord>(TrustedRepositoryRecord::fromJSON);
            document.schemaVersion = root["schemaVersion"].integer();
            return document;
        });
    } catch (const Error&) {
        throw TrustedRepositoryRegistryError::invalidData();
    }
}

std::string parentOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

TrustedRepositoryRegistry::TrustedRepositoryRegistry(std::optional<std::string> storagePath,
                                                     std::int64_t maximumPersistedBytes, FileSystem& fileSystem)
    : storagePath_(std::move(storagePath)), maximumPersistedBytes_(maximumPersistedBytes), fileSystem_(&fileSystem) {
    assert(maximumPersistedBytes > 0);
}

std::vector<TrustedRepositoryRecord> TrustedRepositoryRegistry::allRecords() {
    std::lock_guard lock(mutex_);
    loadIfNeeded();
    std::vector<TrustedRepositoryRecord> all;
    all.reserve(records_.size());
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
    validate(record);
    if (auto found = records_.find(record.id); found != records_.end()) {
        if (found->second == record) return;
        throw TrustedRepositoryRegistryError::repositoryConflict(record.id);
    }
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
    if (!storagePath_ || !fileSystem_->exists(*storagePath_)) {
        hasLoaded_ = true;
        return;
    }
    const std::string& path = *storagePath_;
    std::optional<FileAttributes> attributes;
    try {
        attributes = fileSystem_->attributes(path);
    } catch (const FileError&) {
        throw TrustedRepositoryRegistryError::fileNotRegular();
    }
    if (!attributes || attributes->kind != FileKind::regular) throw TrustedRepositoryRegistryError::fileNotRegular();
    if (attributes->size > maximumPersistedBytes_)
        throw TrustedRepositoryRegistryError::dataTooLarge(attributes->size, maximumPersistedBytes_);

    std::string bytes;
    try {
        bytes = fileSystem_->readRegularFile(path, maximumPersistedBytes_);
    } catch (const FileError& error) {
        // The file may have changed since it was examined.
        if (error.kind() == FileError::Kind::tooLarge)
            throw TrustedRepositoryRegistryError::dataTooLarge(error.size(), maximumPersistedBytes_);
        if (error.kind() == FileError::Kind::notRegularFile) throw TrustedRepositoryRegistryError::fileNotRegular();
        throw;
    }

    RegistryDocument document = decodeDocument(bytes);
    if (document.schemaVersion != registrySchemaVersion) throw TrustedRepositoryRegistryError::invalidData();
    Records loaded;
    for (auto& record : document.records) {
        validate(record);
        std::string id = record.id;
        if (!loaded.emplace(std::move(id), std::move(record)).second)
            throw TrustedRepositoryRegistryError::invalidData();
    }
    records_ = std::move(loaded);
    hasLoaded_ = true;
}

void TrustedRepositoryRegistry::persist(const Records& records) {
    if (!storagePath_) return;
    JSONValue::Array encodedRecords;
    encodedRecords.reserve(records.size());
    for (const auto& [id, record] : records) encodedRecords.push_back(record.toJSON());
    std::string bytes;
    try {
        bytes = writeJSON(JSONValue::object({{"records", JSONValue::array(std::move(encodedRecords))},
                                             {"schemaVersion", JSONValue(registrySchemaVersion)}}),
                          {.sortedKeys = true});
    } catch (const Error&) {
        throw TrustedRepositoryRegistryError::writeFailed();
    }
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (size > maximumPersistedBytes_) throw TrustedRepositoryRegistryError::dataTooLarge(size, maximumPersistedBytes_);
    try {
        if (auto parent = parentOf(*storagePath_); !parent.empty()) fileSystem_->createDirectories(parent);
        fileSystem_->replaceFile(*storagePath_, bytes);
    } catch (const Error&) {
        throw TrustedRepositoryRegistryError::writeFailed();
    }
}

}  // namespace karvel
