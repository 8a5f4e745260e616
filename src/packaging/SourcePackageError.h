/*
 * Describes why a package could not be loaded or verified: a Kind plus at most one kind of
 * payload. That payload is a size pair, a shared name string or an implementation. The constructor
 * is private, and the static factories go through sized() and named(), which fill only their own
 * fields. Unused fields keep their defaults, so operator== over all fields treats errors with the
 * same case and payload as equal. name_ is reused for a signature algorithm, a key id or an
 * archive entry name, so its meaning depends on the Kind.
 */
#pragma once

#include <cstdint>
#include <string>

#include "contract/SourceImplementation.h"
#include "platform/Error.h"

namespace karvel {

/// Why a package could not be loaded or verified.
class SourcePackageError : public Error {
public:
    enum class Kind {
        payloadTooLarge,
        unsupportedImplementation,
        iconTooLarge,
        filtersTooLarge,
        unsupportedSignatureAlgorithm,
        untrustedSigningKey,
        invalidSigningKey,
        archiveTooLarge,
        tooManyArchiveEntries,
        unexpectedArchiveEntry,
        duplicateArchiveEntry,
        compressionRatioExceeded,
        manifestInvalid,
        payloadMissing,
        payloadNotRegularFile,
        integrityMismatch,
        resourceIntegrityMismatch,
        invalidSignatureEncoding,
        trustedKeyStoreUnavailable,
        invalidSignature,
        archiveInvalid,
    };

    // Both numbers are kept as passed; nothing here checks that actual is above maximum.
    static SourcePackageError payloadTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::payloadTooLarge, actual, maximum);
    }
    static SourcePackageError unsupportedImplementation(SourceImplementation implementation) {
        SourcePackageError error(Kind::unsupportedImplementation);
        error.implementation_ = implementation;
        return error;
    }
    static SourcePackageError iconTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::iconTooLarge, actual, maximum);
    }
    static SourcePackageError filtersTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::filtersTooLarge, actual, maximum);
    }
    // The algorithm name lands in name_ and is read back through name().
    static SourcePackageError unsupportedSignatureAlgorithm(std::string algorithm) {
        return named(Kind::unsupportedSignatureAlgorithm, std::move(algorithm));
    }
    // untrustedSigningKey and invalidSigningKey both carry the key id in name_; only the Kind
    // tells them apart.
    static SourcePackageError untrustedSigningKey(std::string keyID) {
        return named(Kind::untrustedSigningKey, std::move(keyID));
    }
    static SourcePackageError invalidSigningKey(std::string keyID) {
        return named(Kind::invalidSigningKey, std::move(keyID));
    }
    static SourcePackageError archiveTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::archiveTooLarge, actual, maximum);
    }
    // Only the limit is given, so actual is stored as 0. Two such errors are therefore equal when
    // their maximums match.
    static SourcePackageError tooManyArchiveEntries(std::int64_t maximum) {
        return sized(Kind::tooManyArchiveEntries, 0, maximum);
    }
    // Holds the name of the archive entry that broke the rule, as given.
    static SourcePackageError unexpectedArchiveEntry(std::string name) {
        return named(Kind::unexpectedArchiveEntry, std::move(name));
    }
    static SourcePackageError duplicateArchiveEntry(std::string name) {
        return named(Kind::duplicateArchiveEntry, std::move(name));
    }
    // Carries the entry's name, not the ratio that was exceeded.
    static SourcePackageError compressionRatioExceeded(std::string name) {
        return named(Kind::compressionRatioExceeded, std::move(name));
    }
    // This case and those below carry no data.
    static SourcePackageError manifestInvalid() { return SourcePackageError(Kind::manifestInvalid); }
    static SourcePackageError payloadMissing() { return SourcePackageError(Kind::payloadMissing); }
    static SourcePackageError payloadNotRegularFile() {
        return SourcePackageError(Kind::payloadNotRegularFile);
    }
    static SourcePackageError integrityMismatch() { return SourcePackageError(Kind::integrityMismatch); }
    static SourcePackageError resourceIntegrityMismatch() {
        return SourcePackageError(Kind::resourceIntegrityMismatch);
    }
    static SourcePackageError invalidSignatureEncoding() {
        return SourcePackageError(Kind::invalidSignatureEncoding);
    }
    static SourcePackageError trustedKeyStoreUnavailable() {
        return SourcePackageError(Kind::trustedKeyStoreUnavailable);
    }
    static SourcePackageError invalidSignature() { return SourcePackageError(Kind::invalidSignature); }
    static SourcePackageError archiveInvalid() { return SourcePackageError(Kind::archiveInvalid); }

    Kind kind() const noexcept { return kind_; }
    /// The entry name, algorithm or key identifier of the cases that carry one.
    const std::string& name() const noexcept { return name_; }
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }
    SourceImplementation implementation() const noexcept { return implementation_; }

    std::string description() const override;
    bool operator==(const SourcePackageError& other) const {
        return kind_ == other.kind_ && name_ == other.name_ && actual_ == other.actual_ &&
               maximum_ == other.maximum_ && implementation_ == other.implementation_;
    }

private:
    explicit SourcePackageError(Kind kind) : kind_(kind) {}
    // Sets only the size pair; name_ stays empty.
    static SourcePackageError sized(Kind kind, std::int64_t actual, std::int64_t maximum) {
        SourcePackageError error(kind);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }
    // Sets only name_; both sizes stay 0.
    static SourcePackageError named(Kind kind, std::string name) {
        SourcePackageError error(kind);
        error.name_ = std::move(name);
        return error;
    }

    Kind kind_;
    std::string name_;
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
    // Default for cases without an implementation; it takes part in equality.
    SourceImplementation implementation_ = SourceImplementation::native;
};

}  // namespace karvel
