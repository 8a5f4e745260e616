/*
 * Holds why SourcePackageInstaller refused or failed an operation, as a Kind. Only the
 * signing-key-change case carries data: the previous and proposed key ids. The other cases leave
 * both strings empty, so their equality reduces to the Kind. The constructor is private, so errors
 * come from the static factories.
 */
#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why the installer refused or failed an operation.
class SourceInstallationError : public Error {
public:
    enum class Kind {
        signingKeyChangeRequiresExplicitTrust,
        updateRejected,
        versionAlreadyInstalled,
        versionNotInstalled,
        installationFailed,
    };

    // previous is the active manifest's key id and proposed is the incoming manifest's, in that
    // order.
    static SourceInstallationError signingKeyChangeRequiresExplicitTrust(std::string previous,
                                                                         std::string proposed) {
        SourceInstallationError error(Kind::signingKeyChangeRequiresExplicitTrust);
        error.previous_ = std::move(previous);
        error.proposed_ = std::move(proposed);
        return error;
    }
    static SourceInstallationError updateRejected() { return SourceInstallationError(Kind::updateRejected); }
    static SourceInstallationError versionAlreadyInstalled() {
        return SourceInstallationError(Kind::versionAlreadyInstalled);
    }
    static SourceInstallationError versionNotInstalled() {
        return SourceInstallationError(Kind::versionNotInstalled);
    }
    static SourceInstallationError installationFailed() {
        return SourceInstallationError(Kind::installationFailed);
    }

    Kind kind() const noexcept { return kind_; }
    const std::string& previous() const noexcept { return previous_; }
    const std::string& proposed() const noexcept { return proposed_; }

    std::string description() const override;
    bool operator==(const SourceInstallationError& other) const {
        // The strings are compared too, so two key-change errors are equal only when both key ids
        // match.
        return kind_ == other.kind_ && previous_ == other.previous_ && proposed_ == other.proposed_;
    }

private:
    explicit SourceInstallationError(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string previous_;
    std::string proposed_;
};

}  // namespace karvel
