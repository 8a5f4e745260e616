#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why an update was not installed.
class SourceUpdateCoordinatorError : public Error {
public:
    enum class Kind { signingKeyChangeRequiresApproval };

    /// The update is signed under another publisher key than the installed
    /// version, and the change was not approved.
    static SourceUpdateCoordinatorError signingKeyChangeRequiresApproval(std::string previous, std::string proposed) {
        return SourceUpdateCoordinatorError(std::move(previous), std::move(proposed));
    }

    Kind kind() const noexcept { return Kind::signingKeyChangeRequiresApproval; }
    std::string description() const override;
    bool operator==(const SourceUpdateCoordinatorError& other) const {
        return previous_ == other.previous_ && proposed_ == other.proposed_;
    }

private:
    SourceUpdateCoordinatorError(std::string previous, std::string proposed)
        : previous_(std::move(previous)), proposed_(std::move(proposed)) {}

    std::string previous_;
    std::string proposed_;
};

}  // namespace karvel
