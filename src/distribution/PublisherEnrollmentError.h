/*
 * Defines the publisher enrollment failure as a kind plus up to two integers. Only the static
 * factories can build one, so each kind sets just the numbers it needs and the rest stay 0.
 * Equality compares the kind and both numbers, so two dataTooLarge errors with different sizes are
 * unequal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a publisher enrollment descriptor or its link was refused.
class PublisherEnrollmentError : public Error {
public:
    enum class Kind { unsupportedSchema, dataTooLarge, invalidDescriptor, invalidKeyID, invalidPublicKey, invalidImportURL };

    static PublisherEnrollmentError unsupportedSchema(std::int64_t version) {
        return PublisherEnrollmentError(Kind::unsupportedSchema, version);
    }
    static PublisherEnrollmentError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        return PublisherEnrollmentError(Kind::dataTooLarge, actual, maximum);
    }
    static PublisherEnrollmentError invalidDescriptor() { return PublisherEnrollmentError(Kind::invalidDescriptor); }
    static PublisherEnrollmentError invalidKeyID() { return PublisherEnrollmentError(Kind::invalidKeyID); }
    static PublisherEnrollmentError invalidPublicKey() { return PublisherEnrollmentError(Kind::invalidPublicKey); }
    static PublisherEnrollmentError invalidImportURL() { return PublisherEnrollmentError(Kind::invalidImportURL); }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const PublisherEnrollmentError& other) const {
        return kind_ == other.kind_ && first_ == other.first_ && second_ == other.second_;
    }

private:
    // Private, so values come only from the factories; unused numbers default to 0, which keeps
    // equality exact.
    explicit PublisherEnrollmentError(Kind kind, std::int64_t first = 0, std::int64_t second = 0)
        : kind_(kind), first_(first), second_(second) {}

    Kind kind_;
    // The schema version; or the actual and maximum sizes.
    std::int64_t first_;
    // Set only by dataTooLarge, which stores the maximum here.
    std::int64_t second_;
};

}  // namespace karvel
