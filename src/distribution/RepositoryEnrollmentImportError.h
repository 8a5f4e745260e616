/*
 * Defines the repository enrollment import failure as a kind and two integers, set only by the
 * static factories. The kinds cover checking a descriptor or link as well as fetching one over the
 * network. Only unsupportedSchema, dataTooLarge and unexpectedHTTPStatus carry numbers; every
 * other kind leaves both at 0. Equality compares the kind and both numbers, so two errors of one
 * kind with different numbers are unequal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a repository enrollment file or link was refused, or could not be fetched.
class RepositoryEnrollmentImportError : public Error {
public:
    enum class Kind {
        unsupportedSchema,
        dataTooLarge,
        unexpectedHTTPStatus,
        invalidDescriptor,
        domainsNotNormalized,
        fingerprintMismatch,
        invalidImportURL,
        networkUnavailable,
        timeout,
        downloadFailed,
    };

    static RepositoryEnrollmentImportError unsupportedSchema(std::int64_t version) {
        return RepositoryEnrollmentImportError(Kind::unsupportedSchema, version);
    }
    static RepositoryEnrollmentImportError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        return RepositoryEnrollmentImportError(Kind::dataTooLarge, actual, maximum);
    }
    // The status goes into the first number, the slot unsupportedSchema uses for the version.
    static RepositoryEnrollmentImportError unexpectedHTTPStatus(std::int64_t status) {
        return RepositoryEnrollmentImportError(Kind::unexpectedHTTPStatus, status);
    }
    static RepositoryEnrollmentImportError invalidDescriptor() {
        return RepositoryEnrollmentImportError(Kind::invalidDescriptor);
    }
    static RepositoryEnrollmentImportError domainsNotNormalized() {
        return RepositoryEnrollmentImportError(Kind::domainsNotNormalized);
    }
    static RepositoryEnrollmentImportError fingerprintMismatch() {
        return RepositoryEnrollmentImportError(Kind::fingerprintMismatch);
    }
    static RepositoryEnrollmentImportError invalidImportURL() {
        return RepositoryEnrollmentImportError(Kind::invalidImportURL);
    }
    static RepositoryEnrollmentImportError networkUnavailable() {
        return RepositoryEnrollmentImportError(Kind::networkUnavailable);
    }
    // Carries no numbers, so any two timeout errors compare equal.
    static RepositoryEnrollmentImportError timeout() { return RepositoryEnrollmentImportError(Kind::timeout); }
    static RepositoryEnrollmentImportError downloadFailed() {
        return RepositoryEnrollmentImportError(Kind::downloadFailed);
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const RepositoryEnrollmentImportError& other) const {
        return kind_ == other.kind_ && first_ == other.first_ && second_ == other.second_;
    }

private:
    // Private, so the numbers default to 0 for kinds without them and equality stays exact.
    explicit RepositoryEnrollmentImportError(Kind kind, std::int64_t first = 0, std::int64_t second = 0)
        : kind_(kind), first_(first), second_(second) {}

    Kind kind_;
    // The schema version or HTTP status; or the actual and maximum sizes.
    std::int64_t first_;
    // Set only by dataTooLarge, which stores the maximum here.
    std::int64_t second_;
};

}  // namespace karvel
