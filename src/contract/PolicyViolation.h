#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "contract/SourceCapability.h"
#include "platform/Error.h"

namespace karvel {

/// The rule of the request policy, or the size limit, that a request, response or
/// stored value broke. Travels inside `SourceError::policyViolation`.
class PolicyViolation : public Error {
public:
    enum class Case {
        capabilityNotDeclared,
        urlTooLong,
        domainNotAllowed,
        methodNotAllowed,
        headerNotAllowed,
        headerValueNotAllowed,
        tooManyQueryItems,
        bodyTooLarge,
        responseTooLarge,
        invalidURL,
        insecureTransport,
        queryItemNotAllowed,
        timeoutOutOfRange,
        tooManyRequests,
        redirectNotAllowed,
    };

    static PolicyViolation capabilityNotDeclared(SourceCapability capability);
    static PolicyViolation urlTooLong(std::int64_t actual, std::int64_t maximum);
    static PolicyViolation domainNotAllowed(std::string host);
    static PolicyViolation methodNotAllowed(std::string method);
    static PolicyViolation headerNotAllowed(std::string name);
    static PolicyViolation headerValueNotAllowed(std::string name);
    static PolicyViolation tooManyQueryItems(std::int64_t actual, std::int64_t maximum);
    static PolicyViolation bodyTooLarge(std::int64_t actual, std::int64_t maximum);
    static PolicyViolation responseTooLarge(std::int64_t actual, std::int64_t maximum);
    static PolicyViolation invalidURL() { return PolicyViolation(Case::invalidURL); }
    static PolicyViolation insecureTransport() { return PolicyViolation(Case::insecureTransport); }
    static PolicyViolation queryItemNotAllowed() { return PolicyViolation(Case::queryItemNotAllowed); }
    static PolicyViolation timeoutOutOfRange() { return PolicyViolation(Case::timeoutOutOfRange); }
    static PolicyViolation tooManyRequests() { return PolicyViolation(Case::tooManyRequests); }
    static PolicyViolation redirectNotAllowed() { return PolicyViolation(Case::redirectNotAllowed); }

    Case kind() const noexcept { return case_; }
    /// The case name exactly as declared.
    std::string_view caseName() const noexcept;

    /// Payloads; each is meaningful only for the cases that carry it.
    SourceCapability capability() const noexcept { return capability_; }
    std::int64_t actual() const noexcept { return actual_; }
    std::int64_t maximum() const noexcept { return maximum_; }
    /// The host, method or header name.
    const std::string& text() const noexcept { return text_; }

    /// Same case and equal payloads; texts by canonical equivalence.
    bool operator==(const PolicyViolation& other) const;

    /// `urlTooLong(actual: 5000, maximum: 4096)`, `domainNotAllowed("a.example")`.
    std::string description() const override;
    /// The same, qualified as a nested value: `SourceAPI.PolicyViolation.tooManyRequests`.
    std::string qualifiedDescription() const;

private:
    explicit PolicyViolation(Case kind) : case_(kind) {}

    Case case_;
    SourceCapability capability_ = SourceCapability::network;
    std::int64_t actual_ = 0;
    std::int64_t maximum_ = 0;
    std::string text_;
};

}  // namespace karvel
