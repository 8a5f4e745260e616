#pragma once

#include <cassert>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// The cases of a persisted store's file, in every store's error.
enum class PersistedStoreFailureKind { dataTooLarge, fileNotRegular, invalidData, writeFailed };

/// The case name, with the byte counts for `dataTooLarge`.
std::string describePersistedStoreFailure(PersistedStoreFailureKind kind, std::int64_t actual, std::int64_t maximum);

/// Why a persisted store could not load or write its file; described as its case
/// name. `Store` only keeps each store's error of these cases a type of its own.
template <class Store>
class PersistedStoreError : public Error {
public:
    using Kind = PersistedStoreFailureKind;

    static PersistedStoreError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        PersistedStoreError error(Kind::dataTooLarge);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }
    static PersistedStoreError fileNotRegular() { return PersistedStoreError(Kind::fileNotRegular); }
    static PersistedStoreError invalidData() { return PersistedStoreError(Kind::invalidData); }
    static PersistedStoreError writeFailed() { return PersistedStoreError(Kind::writeFailed); }

    Kind kind() const noexcept { return kind_; }
    /// The byte counts of `dataTooLarge`; 0 for the other kinds.
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }

    std::string description() const override { return describePersistedStoreFailure(kind_, actual_, maximum_); }
    bool operator==(const PersistedStoreError&) const = default;

private:
    explicit PersistedStoreError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
};

/// Why a persisted store could not load or write its file. Stores never hand it
/// out: each turns it into the case of the same name of its own error.
using PersistedStoreFailure = PersistedStoreError<struct AnyPersistedStore>;

/// The case of the same name of a store's own error: every store names the
/// cases of its file as the failure does, with the same payload.
template <class StoreError>
StoreError storeErrorFor(const PersistedStoreFailure& failure) {
    switch (failure.kind()) {
    case PersistedStoreFailure::Kind::dataTooLarge: return StoreError::dataTooLarge(failure.actual(), failure.maximum());
    case PersistedStoreFailure::Kind::fileNotRegular: return StoreError::fileNotRegular();
    case PersistedStoreFailure::Kind::invalidData: return StoreError::invalidData();
    case PersistedStoreFailure::Kind::writeFailed: return StoreError::writeFailed();
    }
    return StoreError::invalidData();
}

/// A collection of records kept by key, as a store writes it: one JSON object
/// member per key holding the record's `toJSON()`, in key order.
template <class Record>
JSONValue encodeKeyedRecords(const std::map<std::string, Record>& records) {
    JSONValue::Object members;
    members.reserve(records.size());
    for (const auto& [key, record] : records) members.emplace_back(key, record.toJSON());
    return JSONValue::object(std::move(members));
}

/// Reads such an object back with `Record::fromJSON`; a record that
/// `accepts(key, record)` refuses is `invalidData`.
template <class Record, class Accepts>
std::map<std::string, Record> decodeKeyedRecords(const JSONField& object, Accepts&& accepts) {
    std::map<std::string, Record> records;
    for (const auto& [key, value] : object.object()) {
        Record record = Record::fromJSON(object[key]);
        if (!accepts(key, record)) throw PersistedStoreFailure::invalidData();
        records.insert_or_assign(key, std::move(record));
    }
    return records;
}

/// The file of a persisted store: one JSON object holding "schemaVersion" 1 and
/// one collection member, read and written whole under one byte limit. Every
/// failure is a `PersistedStoreFailure`, except a failed read where the store
/// asks for the platform's own error.
class PersistedStoreFile {
public:
    /// What reaches the store when an existing regular file cannot be read.
    enum class ReadFailure { invalidData, passedOn };
    /// What reaches the store when its collection cannot be encoded.
    enum class EncodingFailure { invalidData, writeFailed };

    struct Rules {
        /// The member that holds the collection.
        std::string collectionKey;
        ReadFailure readFailure = ReadFailure::invalidData;
        EncodingFailure encodingFailure = EncodingFailure::invalidData;
    };

    /// Without `path` nothing is ever read or written. `maximumBytes` must be
    /// positive; the file system must outlive the file.
    PersistedStoreFile(std::optional<std::string> path, std::int64_t maximumBytes, Rules rules,
                       FileSystem& fileSystem);

    const std::optional<std::string>& path() const noexcept { return path_; }
    std::int64_t maximumBytes() const noexcept { return maximumBytes_; }
    const Rules& rules() const noexcept { return rules_; }

    /// The file's object with "schemaVersion" 1, or nullopt when there is no
    /// location or nothing at it. A link, directory, FIFO or device is
    /// `fileNotRegular` and is never opened for reading.
    std::optional<JSONValue> read() const;
    /// The file's bytes for `collection`: "schemaVersion" 1 beside it, compact
    /// with sorted keys, within the byte limit.
    std::string encode(JSONValue collection) const;
    /// Replaces the file atomically with `encode(collection)`, creating missing
    /// directories. Does nothing without a location.
    void write(JSONValue collection) const;

private:
    std::optional<std::string> path_;
    std::int64_t maximumBytes_;
    Rules rules_;
    FileSystem* fileSystem_;
};

/// The persisted store rules: a collection kept in memory and, given a location,
/// in one file. The file is loaded on first use; a failed load changes nothing
/// and is retried by the next use. A change is written whole first and reaches
/// memory only once the write succeeded. Not safe for concurrent use.
template <class Collection>
class PersistedStore {
public:
    struct Format {
        PersistedStoreFile::Rules rules;
        /// Reads the collection member and checks its entries. A
        /// `JSONDecodingError` counts as `invalidData`; other errors pass on.
        std::function<Collection(const JSONField&)> decode;
        std::function<JSONValue(const Collection&)> encode;
        /// The store's count limit, checked before anything is written, also
        /// without a location; absent when the store has none.
        std::function<bool(const Collection&)> withinCountLimit;
        /// Throws the store's own error for a failure.
        std::function<void(const PersistedStoreFailure&)> raise;
    };

    PersistedStore(std::optional<std::string> path, std::int64_t maximumBytes, Format format,
                   FileSystem& fileSystem = systemFileSystem())
        : file_(std::move(path), maximumBytes, format.rules, fileSystem), format_(std::move(format)) {
        assert(format_.decode && format_.encode && format_.raise);
    }

    const PersistedStoreFile& file() const noexcept { return file_; }
    bool hasLoaded() const noexcept { return hasLoaded_; }

    /// The collection, loaded first when it has not been.
    const Collection& entries() {
        if (!hasLoaded_) load();
        return collection_;
    }

    /// Writes `next` as the whole collection and, once that succeeded, keeps it.
    void replace(Collection next) {
        entries();
        try {
            if (format_.withinCountLimit && !format_.withinCountLimit(next)) {
                throw PersistedStoreFailure::invalidData();
            }
            file_.write(format_.encode(next));
        } catch (const PersistedStoreFailure& failure) {
            raise(failure);
        }
        collection_ = std::move(next);
    }

private:
    void load() {
        Collection loaded{};
        try {
            if (auto root = file_.read()) {
                try {
                    loaded = format_.decode(JSONField(*root)[file_.rules().collectionKey]);
                } catch (const JSONDecodingError&) {
                    throw PersistedStoreFailure::invalidData();
                }
                if (format_.withinCountLimit && !format_.withinCountLimit(loaded)) {
                    throw PersistedStoreFailure::invalidData();
                }
            }
        } catch (const PersistedStoreFailure& failure) {
            raise(failure);
        }
        collection_ = std::move(loaded);
        hasLoaded_ = true;
    }

    [[noreturn]] void raise(const PersistedStoreFailure& failure) const {
        format_.raise(failure);
        throw failure;
    }

    PersistedStoreFile file_;
    Format format_;
    Collection collection_{};
    bool hasLoaded_ = false;
};

}  // namespace karvel
