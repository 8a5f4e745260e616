#pragma once

#include <cstdint>
#include <string_view>

#include "contract/AppConfiguration.h"
#include "declarative/DeclarativeDefinitionError.h"
#include "declarative/DeclarativeSourceDefinition.h"

namespace karvel {

/// The judge of a decoded definition: ties every field to the schema version
/// that introduced it and bounds sizes, counts and combinations. Every caller
/// builds it with this build's limits, the defaults.
class DeclarativeDefinitionValidator {
public:
    /// Neither limit is range-tested: 0 requests per operation rejects every
    /// definition of a supported schema version.
    struct Limits {
        std::int64_t maximumRequestsPerOperation = app::maximumRequestsPerOperation;
        std::int64_t maximumOutputsPerStep = app::maximumOutputsPerStep;
    };

    DeclarativeDefinitionValidator() : DeclarativeDefinitionValidator(Limits{}) {}
    explicit DeclarativeDefinitionValidator(const Limits& limits)
        : maximumRequestsPerOperation_(limits.maximumRequestsPerOperation),
          maximumOutputsPerStep_(limits.maximumOutputsPerStep) {}

    /// An operation's requests, its own included.
    std::int64_t maximumRequestsPerOperation() const noexcept { return maximumRequestsPerOperation_; }
    /// The most `extract` entries one preflight step may have.
    std::int64_t maximumOutputsPerStep() const noexcept { return maximumOutputsPerStep_; }

    /// Throws the first broken rule as a DeclarativeDefinitionError; changes and
    /// keeps nothing, so validations may run at the same time.
    void validate(const DeclarativeSourceDefinition& definition) const;

private:
    std::int64_t maximumRequestsPerOperation_;
    std::int64_t maximumOutputsPerStep_;
};

}  // namespace karvel
