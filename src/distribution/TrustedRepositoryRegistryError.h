/*
 * Holds one of six failure kinds. Only repositoryConflict and dataTooLarge carry data: the
 * repository id, or the actual and maximum sizes. Each value comes from a static factory that
 * leaves the unused fields empty or zero, so equality can compare all four fields without a case
 * for each kind.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the trusted repository registry refused a record, its file, or a write.
class TrustedRepositoryRegistryError : public Error {
public:
    enum class Kind { repositoryConflict, dataTooLarge, invalidRecord, fileNotRegular, invalidData, writeFailed };

    static TrustedRepositoryRegistryError repositoryConflict(std::string repositoryID) {
        return TrustedRepositoryRegistryError(Kind::repositoryConflict, std::move(repositoryID));
    }
    // Both numbers are stored as given: dataTooLarge(2048, 1024) reads as actual 2048 and maximum
    // 1024, and the factory does not check that actual exceeds maximum.
    static TrustedRepositoryRegistryError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        return TrustedRepositoryRegistryError(Kind::dataTooLarge, {}, actual, maximum);
    }
    static TrustedRepositoryRegistryError invalidRecord() { return TrustedRepositoryRegistryError(Kind::invalidRecord); }
    static TrustedRepositoryRegistryError fileNotRegular() {
        return TrustedRepositoryRegistryError(Kind::fileNotRegular);
    }
    static TrustedRepositoryRegistryError invalidData() { return TrustedRepositoryRegistryError(Kind::invalidData); }
    static TrustedRepositoryRegistryError writeFailed() { return TrustedRepositoryRegistryError(Kind::writeFailed); }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const TrustedRepositoryRegistryError& other) const {
        return kind_ == other.kind_ && repositoryID_ == other.repositoryID_ && actual_ == other.actual_ &&
               maximum_ == other.maximum_;
    }

private:
    // Explicit and private; the defaults let the kinds without data pass only a Kind.
    explicit TrustedRepositoryRegistryError(Kind kind, std::string repositoryID = {}, std::int64_t actual = 0,
                                            std::int64_t maximum = 0)
        : kind_(kind), repositoryID_(std::move(repositoryID)), actual_(actual), maximum_(maximum) {}

    Kind kind_;
    std::string repositoryID_;
    std::int64_t actual_;
    std::int64_t maximum_;
};

}  // namespace karvel
