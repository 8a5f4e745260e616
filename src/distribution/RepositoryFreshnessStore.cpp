/*
 * Implements the freshness check over a PersistedStore of records keyed by repository identifier,
 * held in the "records" collection and limited to maximumRecords entries. validateAndRecord and
 * record both take the same mutex and read store_.entries(). validateAndRecord first checks its
 * arguments and the future-skew bound, then compares against the remembered record. It writes only
 * by handing a complete new map to replace.
 */
#include "distribution/RepositoryFreshnessStore.h"

#include <cmath>
#include <stdexcept>

#include "distribution/RepositoryFreshnessError.h"
#include "packaging/SourceIdentifierRule.h"
#include "platform/Crypto.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

using Records = std::map<std::string, RepositoryFreshnessRecord>;

PersistedStore<Records>::Format freshnessFormat() {
    return {
        .rules = {.collectionKey = "records"},
        .decode =
            [](const JSONField& records) {
                return decodeKeyedRecords<RepositoryFreshnessRecord>(
                    records, [](const std::string& name, const RepositoryFreshnessRecord& record) {
                        // A record is accepted only under its own identifier as key, with a valid
                        // identifier and a lower-case SHA-256 digest.
                        return record.repositoryID == name && matchesSourceIdentifierPattern(name) &&
                               isLowerHexSHA256(record.indexDigest);
                    });
            },
        .encode = encodeKeyedRecords<RepositoryFreshnessRecord>,
        .withinCountLimit =
            [](const Records& records) { return records.size() <= RepositoryFreshnessStore::maximumRecords; },
        .raise = [](const PersistedStoreFailure& failure) { throw storeErrorFor<RepositoryFreshnessError>(failure); },
    };
}

// Runs in the member initializer, so a bad limit throws before the PersistedStore is built.
std::int64_t checkedByteLimit(std::int64_t maximumPersistedBytes) {
    if (maximumPersistedBytes < 1) throw std::invalid_argument("the freshness file limit must be at least 1 byte");
    return maximumPersistedBytes;
}

double checkedSkew(double maximumFutureSkew) {
    // NaN must be tested separately because NaN < 0 is false. Otherwise a NaN skew would pass, and
    // every later generatedInFuture comparison against it would be false.
    if (std::isnan(maximumFutureSkew) || maximumFutureSkew < 0) {
        throw std::invalid_argument("the future skew must be zero or more");
    }
    return maximumFutureSkew;
}

}  // namespace

RepositoryFreshnessStore::RepositoryFreshnessStore(std::optional<std::string> storagePath,
                                                   std::int64_t maximumPersistedBytes, double maximumFutureSkew,
                                                   FileSystem& fileSystem)
    : maximumFutureSkew_(checkedSkew(maximumFutureSkew)),
      store_(std::move(storagePath), checkedByteLimit(maximumPersistedBytes), freshnessFormat(), fileSystem) {}

void RepositoryFreshnessStore::validateAndRecord(const std::string& repositoryID, double generatedAt,
                                                 const std::string& indexDigest, double observedAt) {
    const std::lock_guard lock(mutex_);
    const Records& current = store_.entries();
    // A malformed digest is also reported as invalidRepositoryID; there is no separate kind for
    // it.
    if (!matchesSourceIdentifierPattern(repositoryID) || !isLowerHexSHA256(indexDigest)) {
        throw RepositoryFreshnessError::invalidRepositoryID();
    }
    // For example, with observedAt 1000 and a skew of 300, generatedAt 1300 passes and 1300.5 is
    // refused.
    if (generatedAt > observedAt + maximumFutureSkew_) throw RepositoryFreshnessError::generatedInFuture(repositoryID);
    if (const auto found = current.find(repositoryID); found != current.end()) {
        const RepositoryFreshnessRecord& known = found->second;
        // An older time is a rollback. The same time with another digest is equivocation. The same
        // time and digest returns without writing.
        if (generatedAt < known.latestGeneratedAt) throw RepositoryFreshnessError::rollbackDetected(repositoryID);
        if (generatedAt == known.latestGeneratedAt) {
            if (indexDigest == known.indexDigest) return;
            throw RepositoryFreshnessError::equivocationDetected(repositoryID);
        }
    }
    // Works on a copy, so current is left as it was until replace takes the whole new map.
    Records next = current;
    next.insert_or_assign(repositoryID, RepositoryFreshnessRecord{repositoryID, generatedAt, indexDigest, observedAt});
    store_.replace(std::move(next));
}

std::optional<RepositoryFreshnessRecord> RepositoryFreshnessStore::record(const std::string& repositoryID) {
    const std::lock_guard lock(mutex_);
    const Records& current = store_.entries();
    const auto found = current.find(repositoryID);
    if (found == current.end()) return std::nullopt;
    return found->second;
}

}  // namespace karvel
