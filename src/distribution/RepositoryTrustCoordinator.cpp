/*
 * Enrolls and revokes trusted repositories over a shared key store and registry. preview validates
 * a request without touching either. enroll re-runs preview on the confirmed request and compares
 * fingerprints. It then either accepts an identical existing record or trusts the key and adds a
 * new record. revoke removes a record, and also removes its key once no remaining record names
 * that key.
 */
#include "distribution/RepositoryTrustCoordinator.h"

#include "distribution/InMemoryTrustedRepositoryKeyStore.h"
#include "distribution/RepositoryOperatorName.h"
#include "distribution/RepositoryTrustCoordinatorError.h"
#include "distribution/SourceRepositoryConfigurationValidator.h"
#include "distribution/TrustedRepositoryKeyPolicy.h"
#include "distribution/TrustedRepositoryRegistryError.h"

namespace karvel {

namespace {

// Builds the record that enroll both compares and stores. For a re-enrollment, enroll passes the
// existing record's enrolledAt, so the date alone never makes the two records differ.
TrustedRepositoryRecord recordFor(const RepositoryEnrollmentRequest& request, const std::string& fingerprint,
                                  Date enrolledAt) {
    return {
        .id = request.id,
        .operatorName = request.operatorName,
        .indexURL = request.indexURL,
        // A set iterates in ascending order.
        .allowedDomains = {request.allowedDomains.begin(), request.allowedDomains.end()},
        .keyID = request.keyID,
        .keyFingerprint = fingerprint,
        .enrolledAt = enrolledAt,
        .feedbackURL = request.feedbackURL,
    };
}

}  // namespace

RepositoryEnrollmentPreview RepositoryTrustCoordinator::preview(const RepositoryEnrollmentRequest& request) const {
    if (!isValidRepositoryOperatorName(request.operatorName))
        throw RepositoryTrustCoordinatorError::invalidOperatorName();
    // Any validator error becomes invalidConfiguration, so the caller does not learn which rule
    // failed.
    try {
        SourceRepositoryConfigurationValidator().validate(
            {request.id, request.indexURL, request.allowedDomains, SourceRepositoryConfiguration::Signed{request.keyID}});
    } catch (const Error&) {
        throw RepositoryTrustCoordinatorError::invalidConfiguration();
    }
    // The key identifier and public key are paired once, and the fingerprint is derived from the
    // same pair that was validated.
    const TrustedRepositoryKey key(request.keyID, request.publicKey);
    try {
        TrustedRepositoryKeyPolicy::validate(key);
    } catch (const Error&) {
        throw RepositoryTrustCoordinatorError::invalidKey();
    }
    return {request, TrustedRepositoryKeyPolicy::fingerprint(key)};
}

TrustedRepositoryRecord RepositoryTrustCoordinator::enroll(const RepositoryEnrollmentPreview& preview,
                                                           bool userConfirmed, Date enrolledAt) const {
    if (!userConfirmed) throw RepositoryTrustCoordinatorError::explicitConfirmationRequired();
    const RepositoryEnrollmentRequest& request = preview.request;
    // The request is previewed again instead of relying on the preview's stored fields. A
    // fingerprint that no longer matches the request is reported as invalidKey.
    const std::string fingerprint = this->preview(request).fingerprint;
    if (fingerprint != preview.fingerprint) throw RepositoryTrustCoordinatorError::invalidKey();

    const TrustedRepositoryKey key(request.keyID, request.publicKey);
    // Re-enrollment: every field except the date must equal the stored record, or the request
    // fails with repositoryConflict.
    if (auto existing = registry_->record(request.id)) {
        if (recordFor(request, fingerprint, existing->enrolledAt) != *existing)
            throw RepositoryTrustCoordinatorError::repositoryConflict(request.id);
        const auto trusted = keyStore_->key(request.keyID);
        // A different key already trusted under the same identifier is refused, never replaced.
        if (trusted && *trusted != key) throw RepositoryTrustCoordinatorError::keyConflict(request.keyID);
        // A key lost from the store since the enrollment is trusted again.
        if (!trusted) keyStore_->trust(key, false);
        // Returns the original record with its first date; the enrolledAt argument is not used on
        // this path.
        return *existing;
    }

    // For a new repository, the key is trusted before the record is added, so an add that throws
    // leaves the key in the store.
    if (const auto trusted = keyStore_->key(request.keyID); trusted && *trusted != key)
        throw RepositoryTrustCoordinatorError::keyConflict(request.keyID);
    keyStore_->trust(key, false);
    TrustedRepositoryRecord record = recordFor(request, fingerprint, enrolledAt);
    try {
        registry_->add(record);
    } catch (const TrustedRepositoryRegistryError& error) {
        // Another enrollment of the repository won the race.
        if (error.kind() == TrustedRepositoryRegistryError::Kind::repositoryConflict)
            throw RepositoryTrustCoordinatorError::repositoryConflict(request.id);
        // Any other registry error propagates unchanged.
        throw;
    }
    return record;
}

void RepositoryTrustCoordinator::revoke(const std::string& repositoryID, bool userConfirmed) const {
    if (!userConfirmed) throw RepositoryTrustCoordinatorError::explicitConfirmationRequired();
    // remove yields the removed record, or nothing for an unknown identifier, in which case revoke
    // returns quietly.
    const auto removed = registry_->remove(repositoryID);
    if (!removed) return;
    // The key stays while any other record still names it, so a shared key is removed only with
    // its last repository.
    if (!registry_->records(removed->keyID).empty()) return;
    keyStore_->remove(removed->keyID);
}

std::optional<TrustedRepositoryRecord> RepositoryTrustCoordinator::record(const std::string& repositoryID) const {
    return registry_->record(repositoryID);
}

RepositoryEnrollmentPreview previewRepositoryEnrollment(const RepositoryEnrollmentRequest& request) {
    InMemoryTrustedRepositoryKeyStore keys;
    // A registry with no backing store. preview never touches the key store or the registry; they
    // exist only so the coordinator can be built.
    TrustedRepositoryRegistry registry(std::nullopt, 524'288);
    return RepositoryTrustCoordinator(keys, registry).preview(request);
}

}  // namespace karvel
