/*
 * Keeps, per repository, a map from key identifier to publisher claim, stored through a
 * PersistedStore whose JSON format this file supplies. Each public method takes the mutex, reads
 * the store's entries and then validates its arguments. Changing methods build a complete new map
 * and hand it to replace, so the stored state only ever changes by whole-map replacement. Decoding
 * checks each repository identifier and each claim, and rejects a key identifier listed twice for
 * one repository. Encoding writes claims in key order.
 */
#include "composition/RepositoryPublisherTrustRegistry.h"

#include <stdexcept>

#include "composition/RepositoryPublisherTrustRegistryError.h"
#include "packaging/SourceIdentifierRule.h"
#include "packaging/TrustedSigningKeyPolicy.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

using RegistryError = RepositoryPublisherTrustRegistryError;
using Claims = RepositoryPublisherTrustRegistry::Claims;
using ClaimsByRepository = RepositoryPublisherTrustRegistry::ClaimsByRepository;

// Repository identifiers must follow the source identifier pattern; this is checked while decoding
// and by every method that takes one.
void requireRepositoryID(const std::string& repositoryID) {
    if (!matchesSourceIdentifierPattern(repositoryID)) throw RegistryError::invalidRepositoryID();
}

PersistedStore<ClaimsByRepository>::Format registryFormat() {
    return {
        // The platform's own read error reaches the caller, and an encoding
        // failure counts as a failed write.
        .rules = {.collectionKey = "claimsByRepository",
                  .readFailure = PersistedStoreFile::ReadFailure::passedOn,
                  .encodingFailure = PersistedStoreFile::EncodingFailure::writeFailed},
        .decode =
            [](const JSONField& repositories) {
                ClaimsByRepository decoded;
                for (const auto& [repositoryID, value] : repositories.object()) {
                    requireRepositoryID(repositoryID);
                    const JSONField list = repositories[repositoryID];
                    Claims claims;
                    // Each claim must pass isValid. A key identifier that appears twice in one
                    // repository's list makes the whole file invalidData, rather than keeping
                    // either entry.
                    for (std::size_t i = 0; i < list.size(); ++i) {
                        RepositoryPublisherClaim claim = RepositoryPublisherClaim::fromJSON(list.at(i));
                        if (!claim.isValid()) throw RegistryError::invalidClaim();
                        std::string keyID = claim.keyID;
                        if (!claims.emplace(std::move(keyID), std::move(claim)).second) throw RegistryError::invalidData();
                    }
                    decoded.insert_or_assign(repositoryID, std::move(claims));
                }
                return decoded;
            },
        .encode =
            [](const ClaimsByRepository& repositories) {
                JSONValue::Object members;
                members.reserve(repositories.size());
                for (const auto& [repositoryID, claims] : repositories) {
                    JSONValue::Array list;
                    list.reserve(claims.size());
                    // The map keeps key identifiers in byte order, the file's order.
                    for (const auto& [keyID, claim] : claims) list.push_back(claim.toJSON());
                    members.emplace_back(repositoryID, JSONValue::array(std::move(list)));
                }
                return JSONValue::object(std::move(members));
            },
        .withinCountLimit = {},
        .raise = [](const PersistedStoreFailure& failure) { throw storeErrorFor<RegistryError>(failure); },
    };
}

// This is called in the constructor's initializer list, so a limit of 0 or less throws before the
// store is built.
std::int64_t checkedLimit(std::int64_t maximumPersistedBytes) {
    if (maximumPersistedBytes < 1) throw std::invalid_argument("the registry file limit must be at least 1 byte");
    return maximumPersistedBytes;
}

}  // namespace

RepositoryPublisherTrustRegistry::RepositoryPublisherTrustRegistry(std::optional<std::string> storagePath,
                                                                   std::int64_t maximumPersistedBytes,
                                                                   FileSystem& fileSystem)
    : store_(std::move(storagePath), checkedLimit(maximumPersistedBytes), registryFormat(), fileSystem) {}

void RepositoryPublisherTrustRegistry::addClaims(const std::string& repositoryID,
                                                 const std::vector<TrustedSigningKey>& keys) {
    const std::lock_guard lock(mutex_);
    const ClaimsByRepository& current = store_.entries();
    requireRepositoryID(repositoryID);
    Claims claims;
    // Starts from the repository's existing claims, so adding merges: keys absent from the list
    // stay claimed.
    if (const auto found = current.find(repositoryID); found != current.end()) claims = found->second;
    for (const auto& key : keys) {
        // Any validation failure of a key is reported as invalidClaim, and the policy's own error
        // is not passed on.
        try {
            TrustedSigningKeyPolicy::validate(key);
        } catch (const karvel::Error&) {
            throw RegistryError::invalidClaim();
        }
        RepositoryPublisherClaim claim{key.keyID, TrustedSigningKeyPolicy::fingerprint(key)};
        // Re-adding key k with its stored fingerprint changes nothing. A different fingerprint
        // throws claimConflict(k), and nothing is written, even for keys earlier in the list.
        if (const auto held = claims.find(key.keyID); held != claims.end() && held->second != claim) {
            throw RegistryError::claimConflict(key.keyID);
        }
        claims.insert_or_assign(key.keyID, std::move(claim));
    }
    // The whole map is copied, so a throw above leaves the store untouched and replace receives
    // the complete next state.
    ClaimsByRepository next = current;
    next.insert_or_assign(repositoryID, std::move(claims));
    store_.replace(std::move(next));
}

std::vector<RepositoryPublisherClaim> RepositoryPublisherTrustRegistry::claims(const std::string& repositoryID) {
    const std::lock_guard lock(mutex_);
    const ClaimsByRepository& current = store_.entries();
    requireRepositoryID(repositoryID);
    std::vector<RepositoryPublisherClaim> sorted;
    if (const auto found = current.find(repositoryID); found != current.end()) {
        sorted.reserve(found->second.size());
        // Map iteration yields claims in key identifier byte order, which is the sorted order the
        // callers get.
        for (const auto& [keyID, claim] : found->second) sorted.push_back(claim);
    }
    return sorted;
}

std::set<std::string> RepositoryPublisherTrustRegistry::repositoriesVouching(const RepositoryPublisherClaim& claim) {
    const std::lock_guard lock(mutex_);
    const ClaimsByRepository& current = store_.entries();
    // A malformed claim is rejected before any lookup is done.
    if (!claim.isValid()) throw RegistryError::invalidClaim();
    std::set<std::string> vouching;
    for (const auto& [repositoryID, claims] : current) {
        // A match needs both key identifier and fingerprint; a repository holding the same key
        // identifier with another fingerprint does not vouch.
        if (const auto held = claims.find(claim.keyID); held != claims.end() && held->second == claim) {
            vouching.insert(repositoryID);
        }
    }
    return vouching;
}

void RepositoryPublisherTrustRegistry::removeClaims(const std::string& repositoryID) {
    const std::lock_guard lock(mutex_);
    const ClaimsByRepository& current = store_.entries();
    requireRepositoryID(repositoryID);
    // Returning here avoids a file write when there is nothing to erase.
    if (!current.contains(repositoryID)) return;
    ClaimsByRepository next = current;
    next.erase(repositoryID);
    store_.replace(std::move(next));
}

}  // namespace karvel
