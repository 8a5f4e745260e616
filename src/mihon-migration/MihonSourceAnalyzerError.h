/*
 * Describes why the analyzer refused its inputs, as a kind plus the limit that was exceeded. The
 * constructor is private, so values come only from the three static factories; noInput stores zero
 * as its maximum. Equality compares both kind and maximum, so two tooManyInputs errors with
 * different limits are unequal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Inputs the analyzer refuses before reading any of them.
class MihonSourceAnalyzerError : public Error {
public:
    enum class Kind { tooManyInputs, aggregateInputTooLarge, noInput };

    static MihonSourceAnalyzerError tooManyInputs(std::int64_t maximum) {
        return MihonSourceAnalyzerError(Kind::tooManyInputs, maximum);
    }
    static MihonSourceAnalyzerError aggregateInputTooLarge(std::int64_t maximum) {
        return MihonSourceAnalyzerError(Kind::aggregateInputTooLarge, maximum);
    }
    static MihonSourceAnalyzerError noInput() { return MihonSourceAnalyzerError(Kind::noInput, 0); }

    Kind kind() const noexcept { return kind_; }
    std::int64_t maximum() const noexcept { return maximum_; }

    std::string description() const override;
    bool operator==(const MihonSourceAnalyzerError& other) const noexcept {
        return kind_ == other.kind_ && maximum_ == other.maximum_;
    }

private:
    MihonSourceAnalyzerError(Kind kind, std::int64_t maximum) : kind_(kind), maximum_(maximum) {}

    Kind kind_;
    // Zero for noInput; otherwise the limit given to the factory.
    std::int64_t maximum_;
};

}  // namespace karvel
