/*
 * Records why a package could not be signed or written: a Kind plus the payload its case needs,
 * which is an algorithm name, a size pair or an implementation. The constructor is private, so
 * errors come from the static factories, and each fills only its own fields. Unused fields keep
 * their defaults, so operator== over all fields still equates errors with the same case and
 * payload. The five size cases share the private sized() helper.
 */
#pragma once

#include <cstdint>
#include <string>

#include "contract/SourceImplementation.h"
#include "platform/Error.h"

namespace karvel {

/// Why a package could not be signed or written.
class SourcePackageAuthoringError : public Error {
public:
    enum class Kind {
        unsupportedSignatureAlgorithm,
        unsupportedImplementation,
        payloadTooLarge,
        iconTooLarge,
        filtersTooLarge,
        manifestTooLarge,
        archiveTooLarge,
        invalidPrivateKey,
        outputAlreadyExists,
        outputNotRegularFile,
        archiveCreationFailed,
    };

    // The algorithm text is kept exactly as given so that description() can quote it.
    static SourcePackageAuthoringError unsupportedSignatureAlgorithm(std::string algorithm) {
        SourcePackageAuthoringError error(Kind::unsupportedSignatureAlgorithm);
        error.algorithm_ = std::move(algorithm);
        return error;
    }
    // Carries the implementation that was refused; description() shows it as a qualified enum
    // value.
    static SourcePackageAuthoringError unsupportedImplementation(SourceImplementation implementation) {
        SourcePackageAuthoringError error(Kind::unsupportedImplementation);
        error.implementation_ = implementation;
        return error;
    }
    // Both numbers are stored as passed; nothing here checks that actual is above maximum.
    static SourcePackageAuthoringError payloadTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::payloadTooLarge, actual, maximum);
    }
    static SourcePackageAuthoringError iconTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::iconTooLarge, actual, maximum);
    }
    static SourcePackageAuthoringError filtersTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::filtersTooLarge, actual, maximum);
    }
    static SourcePackageAuthoringError manifestTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::manifestTooLarge, actual, maximum);
    }
    static SourcePackageAuthoringError archiveTooLarge(std::int64_t actual, std::int64_t maximum) {
        return sized(Kind::archiveTooLarge, actual, maximum);
    }
    // This and the cases below carry no data and render as their bare name.
    static SourcePackageAuthoringError invalidPrivateKey() {
        return SourcePackageAuthoringError(Kind::invalidPrivateKey);
    }
    static SourcePackageAuthoringError outputAlreadyExists() {
        return SourcePackageAuthoringError(Kind::outputAlreadyExists);
    }
    static SourcePackageAuthoringError outputNotRegularFile() {
        return SourcePackageAuthoringError(Kind::outputNotRegularFile);
    }
    static SourcePackageAuthoringError archiveCreationFailed() {
        return SourcePackageAuthoringError(Kind::archiveCreationFailed);
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& algorithm() const noexcept { return algorithm_; }
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }
    SourceImplementation implementation() const noexcept { return implementation_; }

    std::string description() const override;
    bool operator==(const SourcePackageAuthoringError& other) const {
        return kind_ == other.kind_ && algorithm_ == other.algorithm_ && actual_ == other.actual_ &&
               maximum_ == other.maximum_ && implementation_ == other.implementation_;
    }

private:
    explicit SourcePackageAuthoringError(Kind kind) : kind_(kind) {}
    // Shared by the five size cases; it sets actual_ and maximum_ and nothing else.
    static SourcePackageAuthoringError sized(Kind kind, std::int64_t actual, std::int64_t maximum) {
        SourcePackageAuthoringError error(kind);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }

    Kind kind_;
    // Empty in every case except unsupportedSignatureAlgorithm.
    std::string algorithm_;
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
    // native is the default for cases that carry no implementation, so it also takes part in their
    // equality.
    SourceImplementation implementation_ = SourceImplementation::native;
};

}  // namespace karvel
