/*
 * Defines the error a verified package raises when this host refuses to run it, as one value type
 * tagged by Kind. Each static factory sets the kind and only the fields that kind uses. The other
 * fields keep their defaults, so equality can compare every field, and two errors of the same kind
 * with the same data compare equal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "contract/SourceCapability.h"
#include "contract/SourceImplementation.h"
#include "platform/Error.h"

namespace karvel {

/// Why a verified package may not run in this host.
class ExternalSourceAdmissionError : public Error {
public:
    // Which refusal this is; it decides which of the other fields carry data.
    enum class Kind {
        payloadTooLarge,
        executableRuntimeNotPermitted,
        unsupportedDeclarativeCapability,
        missingNetworkCapability,
        invalidDeclarativePayload,
    };

    // Both counts are stored as given; nothing here checks that actual exceeds maximum.
    static ExternalSourceAdmissionError payloadTooLarge(std::int64_t actual, std::int64_t maximum) {
        ExternalSourceAdmissionError error(Kind::payloadTooLarge);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }
    static ExternalSourceAdmissionError executableRuntimeNotPermitted(SourceImplementation implementation) {
        ExternalSourceAdmissionError error(Kind::executableRuntimeNotPermitted);
        error.implementation_ = implementation;
        return error;
    }
    static ExternalSourceAdmissionError unsupportedDeclarativeCapability(SourceCapability capability) {
        ExternalSourceAdmissionError error(Kind::unsupportedDeclarativeCapability);
        error.capability_ = capability;
        return error;
    }
    static ExternalSourceAdmissionError missingNetworkCapability() {
        return ExternalSourceAdmissionError(Kind::missingNetworkCapability);
    }
    static ExternalSourceAdmissionError invalidDeclarativePayload() {
        return ExternalSourceAdmissionError(Kind::invalidDeclarativePayload);
    }

    Kind kind() const noexcept { return kind_; }
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }
    SourceImplementation implementation() const noexcept { return implementation_; }
    SourceCapability capability() const noexcept { return capability_; }

    std::string description() const override;
    bool operator==(const ExternalSourceAdmissionError& other) const {
        return kind_ == other.kind_ && actual_ == other.actual_ && maximum_ == other.maximum_ &&
               implementation_ == other.implementation_ && capability_ == other.capability_;
    }

private:
    // Private, so errors can be made only through the factories, which keep each kind's fields
    // consistent.
    explicit ExternalSourceAdmissionError(Kind kind) : kind_(kind) {}

    Kind kind_;
    // These defaults stay in place for kinds that do not set the fields, and they still take part
    // in ==, so they must stay fixed.
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
    SourceImplementation implementation_ = SourceImplementation::declarative;
    SourceCapability capability_ = SourceCapability::network;
};

}  // namespace karvel
