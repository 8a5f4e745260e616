/*
 * Holds the planner's single failure kind together with the source identifier that was installed
 * twice. Only the factory can build it, and equality compares both kind and identifier.
 */
#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the update planner could not plan.
class SourceUpdatePlannerError : public Error {
public:
    enum class Kind { duplicateInstalledSource };

    static SourceUpdatePlannerError duplicateInstalledSource(std::string sourceID) {
        return SourceUpdatePlannerError(Kind::duplicateInstalledSource, std::move(sourceID));
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& sourceID() const noexcept { return sourceID_; }
    std::string description() const override;
    bool operator==(const SourceUpdatePlannerError& other) const {
        return kind_ == other.kind_ && sourceID_ == other.sourceID_;
    }

private:
    SourceUpdatePlannerError(Kind kind, std::string sourceID) : kind_(kind), sourceID_(std::move(sourceID)) {}

    Kind kind_;
    std::string sourceID_;
};

}  // namespace karvel
