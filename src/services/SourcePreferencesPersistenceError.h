#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the preference store could not load or write its file.
class SourcePreferencesPersistenceError : public Error {
public:
    enum class Kind { dataTooLarge, fileNotRegular, invalidData, writeFailed };

    static SourcePreferencesPersistenceError dataTooLarge(std::int64_t actual, std::int64_t maximum) {
        SourcePreferencesPersistenceError error(Kind::dataTooLarge);
        error.actual_ = actual;
        error.maximum_ = maximum;
        return error;
    }
    static SourcePreferencesPersistenceError fileNotRegular() {
        return SourcePreferencesPersistenceError(Kind::fileNotRegular);
    }
    static SourcePreferencesPersistenceError invalidData() { return SourcePreferencesPersistenceError(Kind::invalidData); }
    static SourcePreferencesPersistenceError writeFailed() { return SourcePreferencesPersistenceError(Kind::writeFailed); }

    Kind kind() const noexcept { return kind_; }
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }

    std::string description() const override;
    bool operator==(const SourcePreferencesPersistenceError&) const = default;

private:
    explicit SourcePreferencesPersistenceError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
};

}  // namespace karvel
