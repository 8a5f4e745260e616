/*
 * Defines the error value thrown by the freshness store. It is built only through named factories,
 * and each factory fills just the fields its kind uses: a repository identifier for the three
 * refusal kinds, and actual and maximum sizes for dataTooLarge. Fields a kind does not use keep an
 * empty string or zero.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the freshness store refused an index or could not use its file.
class RepositoryFreshnessError : public Error {
public:
    // The first three kinds refuse an index for a given repository. The rest concern a bad
    // identifier or digest, or the persisted file.
    enum class Kind {
        rollbackDetected,
        equivocationDetected,
        generatedInFuture,
        dataTooLarge,
        invalidRepositoryID,
        fileNotRegular,
        invalidData,
        writeFailed,
    };

    static RepositoryFreshnessError rollbackDetected(std::string repositoryID) {
        return RepositoryFreshnessError(Kind::rollbackDetected, std::move(repositoryID));
    }
    static RepositoryFreshnessError equivocationDetected(std::string repositoryID) {
        return RepositoryFreshnessError(Kind::equivocationDetected, std::move(repositoryID));
    }
    static RepositoryFreshnessError generatedInFuture(std::string repositoryID) {
        return RepositoryFreshnessError(Kind::generatedInFuture, std::move(repositoryID));
    }
    // For example, dataTooLarge(70000, 65536) keeps both numbers, and description() prints them
    // labelled actual and maximum.
    static RepositoryFreshnessError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        return RepositoryFreshnessError(Kind::dataTooLarge, {}, actual, maximum);
    }
    static RepositoryFreshnessError invalidRepositoryID() { return RepositoryFreshnessError(Kind::invalidRepositoryID); }
    static RepositoryFreshnessError fileNotRegular() { return RepositoryFreshnessError(Kind::fileNotRegular); }
    static RepositoryFreshnessError invalidData() { return RepositoryFreshnessError(Kind::invalidData); }
    static RepositoryFreshnessError writeFailed() { return RepositoryFreshnessError(Kind::writeFailed); }

    Kind kind() const noexcept { return kind_; }
    const std::string& repositoryID() const noexcept { return repositoryID_; }
    std::string description() const override;
    // Compares all four fields. Fields a kind does not use hold the defaults, so two errors of
    // such a kind are equal whenever their kinds match.
    bool operator==(const RepositoryFreshnessError& other) const {
        return kind_ == other.kind_ && repositoryID_ == other.repositoryID_ && actual_ == other.actual_ &&
               maximum_ == other.maximum_;
    }

private:
    // Private, so that every instance comes from a factory and carries only the fields that
    // factory supplies.
    explicit RepositoryFreshnessError(Kind kind, std::string repositoryID = {}, std::int64_t actual = 0,
                                      std::int64_t maximum = 0)
        : kind_(kind), repositoryID_(std::move(repositoryID)), actual_(actual), maximum_(maximum) {}

    Kind kind_;
    std::string repositoryID_;
    std::int64_t actual_;
    std::int64_t maximum_;
};

}  // namespace karvel
