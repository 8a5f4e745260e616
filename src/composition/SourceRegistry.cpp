/*
 * Keeps the records of installed sources in a persisted store, one map keyed by source identifier,
 * encoded under the "sources" key. Each changing method reads the current map, edits a copy and
 * hands the whole copy to `store`, so the map that `records()` returns is never edited in place.
 * `isValidRecord` is shared by decoding and `registerSource`, and the count limit is
 * `maximumSources`.
 */
#include "composition/SourceRegistry.h"

#include "composition/SourceRegistryError.h"
#include "packaging/SourceIdentifierRule.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

/// The record rules of the registry file. `register` holds new records to them
/// too, or it could write a file that no later load accepts.
bool isValidRecord(const std::string& memberName, const RegisteredSource& record) {
    // A health report, if present, must name the same source and the active version. For example,
    // a record at 2.0.0 carrying a report for 1.0.0 is rejected.
    if (record.sourceID != memberName || !matchesSourceIdentifierPattern(memberName)) return false;
    if (record.signingKeyID.empty()) return false;
    if (record.latestHealth) {
        return record.latestHealth->sourceID == record.sourceID &&
               record.latestHealth->sourceVersion == record.activeVersion;
    }
    return true;
}

// Each decoded record goes through `isValidRecord`. A map above `maximumSources` records fails the
// count limit, and store failures are raised as `SourceRegistryError`.
PersistedStore<std::map<std::string, RegisteredSource>>::Format registryFormat() {
    using Records = std::map<std::string, RegisteredSource>;
    return {
        .rules = {.collectionKey = "sources"},
        .decode = [](const JSONField& sources) { return decodeKeyedRecords<RegisteredSource>(sources, isValidRecord); },
        .encode = encodeKeyedRecords<RegisteredSource>,
        .withinCountLimit = [](const Records& records) { return records.size() <= SourceRegistry::maximumSources; },
        .raise = [](const PersistedStoreFailure& failure) { throw storeErrorFor<SourceRegistryError>(failure); },
    };
}

}  // namespace

SourceRegistry::SourceRegistry(std::optional<std::string> storagePath, std::int64_t maximumPersistedBytes,
                               const Clock& clock, FileSystem& fileSystem)
    : clock_(&clock), store_(std::move(storagePath), maximumPersistedBytes, registryFormat(), fileSystem) {}

const SourceRegistry::Records& SourceRegistry::records() { return store_.entries(); }

void SourceRegistry::store(Records next) { store_.replace(std::move(next)); }

RegisteredSource SourceRegistry::registerSource(const SourceManifest& manifest) {
    const Records& current = records();
    const Date now = clock_->now();
    // A new record is enabled, has no health report, and uses the same instant for `installedAt`
    // and `updatedAt`. `updatedAt` is refreshed even for an existing source.
    RegisteredSource record{manifest.id, manifest.version, manifest.signingIdentity.keyID, true, now, now,
                            std::nullopt};
    if (const auto existing = current.find(manifest.id); existing != current.end()) {
        record.isEnabled = existing->second.isEnabled;
        record.installedAt = existing->second.installedAt;
        if (existing->second.activeVersion == manifest.version) record.latestHealth = existing->second.latestHealth;
    }
    // The record is validated before storing, so an identifier failing the pattern or an empty key
    // identifier never reaches the file.
    if (!isValidRecord(manifest.id, record)) throw SourceRegistryError::invalidData();
    Records next = current;
    next.insert_or_assign(manifest.id, record);
    store(std::move(next));
    return record;
}

std::optional<RegisteredSource> SourceRegistry::source(const std::string& id) {
    const Records& current = records();
    const auto found = current.find(id);
    if (found == current.end()) return std::nullopt;
    return found->second;
}

std::vector<RegisteredSource> SourceRegistry::allSources() {
    const Records& current = records();
    std::vector<RegisteredSource> all;
    all.reserve(current.size());
    // The map keeps its keys in byte order, which is the order of identifiers.
    for (const auto& [id, record] : current) all.push_back(record);
    return all;
}

RegisteredSource SourceRegistry::setEnabled(bool isEnabled, const std::string& sourceID) {
    const Records& current = records();
    const auto found = current.find(sourceID);
    if (found == current.end()) throw SourceRegistryError::sourceNotRegistered(sourceID);
    RegisteredSource record = found->second;
    record.isEnabled = isEnabled;
    record.updatedAt = clock_->now();
    Records next = current;
    next.insert_or_assign(sourceID, record);
    store(std::move(next));
    return record;
}

void SourceRegistry::remove(const std::string& sourceID) {
    const Records& current = records();
    // An unknown identifier returns without writing anything.
    if (!current.contains(sourceID)) return;
    Records next = current;
    next.erase(sourceID);
    store(std::move(next));
}

RegisteredSource SourceRegistry::recordHealth(const SourceHealthReport& report) {
    const Records& current = records();
    const auto found = current.find(report.sourceID);
    // Registration is checked first, then the version. For example, with active 1.2.0, a report
    // for 1.1.0 raises `healthReportMismatch`. A report that passes both keeps the record valid
    // under `isValidRecord`.
    if (found == current.end()) throw SourceRegistryError::sourceNotRegistered(report.sourceID);
    if (found->second.activeVersion != report.sourceVersion) throw SourceRegistryError::healthReportMismatch();
    RegisteredSource record = found->second;
    record.latestHealth = report;
    record.updatedAt = clock_->now();
    Records next = current;
    next.insert_or_assign(report.sourceID, record);
    store(std::move(next));
    return record;
}

}  // namespace karvel
