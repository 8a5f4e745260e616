/*
 * Carries one repository-client failure as a kind plus the fields that kind needs: a host for a
 * disallowed domain, one number for an HTTP status, and two for an oversized response. The private
 * constructor leaves only the named factories to build values, so each kind always has its fields
 * filled the same way and the rest left at their defaults.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a repository configuration was refused, or a repository download failed.
class SourceRepositoryClientError : public Error {
public:
    // Only domainNotAllowed, unexpectedHTTPStatus and responseTooLarge carry data; every other
    // kind is its name alone.
    enum class Kind {
        domainNotAllowed,
        unexpectedHTTPStatus,
        responseTooLarge,
        invalidConfiguration,
        invalidIndex,
        packageIdentityMismatch,
        packageVersionMismatch,
        packageHashMismatch,
        packageSigningKeyMismatch,
        packageSummaryMismatch,
        payloadIntegrityMismatch,
    };

    static SourceRepositoryClientError domainNotAllowed(std::string host) {
        return SourceRepositoryClientError(Kind::domainNotAllowed, std::move(host));
    }
    // The status is kept in first_, and second_ stays 0.
    static SourceRepositoryClientError unexpectedHTTPStatus(std::int64_t status) {
        return SourceRepositoryClientError(Kind::unexpectedHTTPStatus, {}, status);
    }
    // actual goes in first_ and maximum in second_; the host stays empty.
    static SourceRepositoryClientError responseTooLarge(std::int64_t actual, std::int64_t maximum) {
        return SourceRepositoryClientError(Kind::responseTooLarge, {}, actual, maximum);
    }
    static SourceRepositoryClientError invalidConfiguration() {
        return SourceRepositoryClientError(Kind::invalidConfiguration);
    }
    static SourceRepositoryClientError invalidIndex() { return SourceRepositoryClientError(Kind::invalidIndex); }
    static SourceRepositoryClientError packageIdentityMismatch() {
        return SourceRepositoryClientError(Kind::packageIdentityMismatch);
    }
    static SourceRepositoryClientError packageVersionMismatch() {
        return SourceRepositoryClientError(Kind::packageVersionMismatch);
    }
    static SourceRepositoryClientError packageHashMismatch() {
        return SourceRepositoryClientError(Kind::packageHashMismatch);
    }
    static SourceRepositoryClientError packageSigningKeyMismatch() {
        return SourceRepositoryClientError(Kind::packageSigningKeyMismatch);
    }
    static SourceRepositoryClientError packageSummaryMismatch() {
        return SourceRepositoryClientError(Kind::packageSummaryMismatch);
    }
    static SourceRepositoryClientError payloadIntegrityMismatch() {
        return SourceRepositoryClientError(Kind::payloadIntegrityMismatch);
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    // Compares every field, so two responseTooLarge errors with different sizes are unequal.
    bool operator==(const SourceRepositoryClientError& other) const {
        return kind_ == other.kind_ && host_ == other.host_ && first_ == other.first_ && second_ == other.second_;
    }

private:
    explicit SourceRepositoryClientError(Kind kind, std::string host = {}, std::int64_t first = 0,
                                         std::int64_t second = 0)
        : kind_(kind), host_(std::move(host)), first_(first), second_(second) {}

    Kind kind_;
    std::string host_;
    // The HTTP status; or the actual and maximum sizes.
    std::int64_t first_;
    std::int64_t second_;
};

}  // namespace karvel
