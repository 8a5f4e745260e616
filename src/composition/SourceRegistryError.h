/*
 * Describes the registry's six failure kinds. Each static factory sets only the fields its kind
 * uses, and the others keep their defaults of an empty string and zero. Because of this, the
 * defaulted equality compares two errors of one kind by just their meaningful payload.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the source registry refused an operation or could not use its file.
class SourceRegistryError : public Error {
public:
    enum class Kind { sourceNotRegistered, dataTooLarge, healthReportMismatch, fileNotRegular, invalidData, writeFailed };

    static SourceRegistryError sourceNotRegistered(std::string sourceID) {
        SourceRegistryError error(Kind::sourceNotRegistered);
        error.sourceID_ = std::move(sourceID);
        return error;
    }
    static SourceRegistryError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        SourceRegistryError error(Kind::dataTooLarge);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }
    static SourceRegistryError healthReportMismatch() { return SourceRegistryError(Kind::healthReportMismatch); }
    static SourceRegistryError fileNotRegular() { return SourceRegistryError(Kind::fileNotRegular); }
    static SourceRegistryError invalidData() { return SourceRegistryError(Kind::invalidData); }
    static SourceRegistryError writeFailed() { return SourceRegistryError(Kind::writeFailed); }

    Kind kind() const noexcept { return kind_; }
    const std::string& sourceID() const noexcept { return sourceID_; }
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }

    std::string description() const override;
    bool operator==(const SourceRegistryError&) const = default;

private:
    // The constructor is private, so every error comes from a factory with its payload already
    // set.
    explicit SourceRegistryError(Kind kind) : kind_(kind) {}

    Kind kind_;
    // Set only by `sourceNotRegistered`.
    std::string sourceID_;
    // Set, along with `maximum_`, only by `dataTooLarge`; otherwise zero.
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
};

}  // namespace karvel
