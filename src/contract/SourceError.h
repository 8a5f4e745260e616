#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "contract/PolicyViolation.h"
#include "platform/Error.h"

namespace karvel {

/// The failure of every source operation and of the services beneath them.
/// Described by its textual form: `rateLimited(retryAfter: Optional(120.0))`.
class SourceError : public Error {
public:
    enum class Case {
        rateLimited,
        parseFailed,
        incompatibleSource,
        policyViolation,
        unknown,
        networkUnavailable,
        timeout,
        unauthorized,
        forbidden,
        challengeRequired,
        sourceChanged,
        contentUnavailable,
        sourceDisabled,
        unsupportedOperation,
    };

    /// `retryAfter` in seconds.
    static SourceError rateLimited(std::optional<double> retryAfter);
    static SourceError parseFailed(std::optional<std::string> details);
    static SourceError incompatibleSource(std::optional<std::string> requiredAPIVersion);
    static SourceError policyViolation(PolicyViolation violation);
    static SourceError unknown(std::optional<std::string> details);
    static SourceError networkUnavailable() { return SourceError(Case::networkUnavailable); }
    static SourceError timeout() { return SourceError(Case::timeout); }
    static SourceError unauthorized() { return SourceError(Case::unauthorized); }
    static SourceError forbidden() { return SourceError(Case::forbidden); }
    static SourceError challengeRequired() { return SourceError(Case::challengeRequired); }
    static SourceError sourceChanged() { return SourceError(Case::sourceChanged); }
    static SourceError contentUnavailable() { return SourceError(Case::contentUnavailable); }
    static SourceError sourceDisabled() { return SourceError(Case::sourceDisabled); }
    static SourceError unsupportedOperation() { return SourceError(Case::unsupportedOperation); }

    Case kind() const noexcept { return case_; }
    /// The case name exactly as declared; a failed health check's code.
    std::string_view caseName() const noexcept;

    /// Payloads; each is meaningful only for the cases that carry it.
    const std::optional<double>& retryAfter() const noexcept { return number_; }
    /// The details of parseFailed and unknown.
    const std::optional<std::string>& details() const noexcept { return text_; }
    const std::optional<std::string>& requiredAPIVersion() const noexcept { return text_; }
    /// The violation of policyViolation; nullptr for the other cases.
    const PolicyViolation* violation() const noexcept { return violation_ ? &*violation_ : nullptr; }

    /// Same case and equal payloads; texts by canonical equivalence, a NaN
    /// `retryAfter` equal to nothing.
    bool operator==(const SourceError& other) const;

    std::string description() const override;

private:
    explicit SourceError(Case kind) : case_(kind) {}

    Case case_;
    std::optional<double> number_;
    std::optional<std::string> text_;
    std::optional<PolicyViolation> violation_;
};

}  // namespace karvel
