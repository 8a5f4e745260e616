/*
 * Builds, compares and describes source errors. Each factory sets the case and at most one
 * payload: a number for rateLimited, text for parseFailed, incompatibleSource and unknown, and a
 * violation for policyViolation. The other cases carry no payload. Equality and description both
 * switch on the case and look only at the payload that case carries.
 */
#include "contract/SourceError.h"

#include <utility>

#include "contract/RecordEquality.h"
#include "platform/TextualForm.h"

namespace karvel {

SourceError SourceError::rateLimited(std::optional<double> retryAfter) {
    SourceError error(Case::rateLimited);
    error.number_ = retryAfter;
    return error;
}

SourceError SourceError::parseFailed(std::optional<std::string> details) {
    SourceError error(Case::parseFailed);
    error.text_ = std::move(details);
    return error;
}

SourceError SourceError::incompatibleSource(std::optional<std::string> requiredAPIVersion) {
    SourceError error(Case::incompatibleSource);
    // parseFailed, incompatibleSource and unknown all store their text in text_, so details() and
    // requiredAPIVersion() read the same member.
    error.text_ = std::move(requiredAPIVersion);
    return error;
}

SourceError SourceError::policyViolation(PolicyViolation violation) {
    SourceError error(Case::policyViolation);
    error.violation_ = std::move(violation);
    return error;
}

SourceError SourceError::unknown(std::optional<std::string> details) {
    SourceError error(Case::unknown);
    error.text_ = std::move(details);
    return error;
}

// Each name must match its declared case, because this text is the error's code.
std::string_view SourceError::caseName() const noexcept {
    switch (case_) {
    case Case::rateLimited: return "rateLimited";
    case Case::parseFailed: return "parseFailed";
    case Case::incompatibleSource: return "incompatibleSource";
    case Case::policyViolation: return "policyViolation";
    case Case::unknown: return "unknown";
    case Case::networkUnavailable: return "networkUnavailable";
    case Case::timeout: return "timeout";
    case Case::unauthorized: return "unauthorized";
    case Case::forbidden: return "forbidden";
    case Case::challengeRequired: return "challengeRequired";
    case Case::sourceChanged: return "sourceChanged";
    case Case::contentUnavailable: return "contentUnavailable";
    case Case::sourceDisabled: return "sourceDisabled";
    case Case::unsupportedOperation: return "unsupportedOperation";
    }
    // Reached only for a value outside the declared cases, which gives an empty name.
    return {};
}

bool SourceError::operator==(const SourceError& other) const {
    // Errors of different cases are unequal before any payload is compared.
    if (case_ != other.case_) return false;
    switch (case_) {
    case Case::rateLimited:
        // Absent equals absent; a NaN delay fails the numeric comparison and so equals nothing.
        return number_ == other.number_;
    case Case::parseFailed:
    case Case::incompatibleSource:
    case Case::unknown:
        return sameText(text_, other.text_);
    case Case::policyViolation:
        // Dereferencing is valid because the only factory that creates policyViolation errors
        // always stores a violation.
        return *violation_ == *other.violation_;
    // Payload-free cases are equal as soon as their cases match.
    default:
        return true;
    }
}

std::string SourceError::description() const {
    // Quotes the text when it is present and passes nullopt to TextualForm::optional when it is
    // absent.
    auto optionalText = [this] {
        return TextualForm::optional(text_ ? std::optional(TextualForm::quoted(*text_)) : std::nullopt);
    };
    switch (case_) {
    case Case::rateLimited:
        // Gives, for example, rateLimited(retryAfter: Optional(120.0)), with the delay formatted
        // by TextualForm::number.
        return TextualForm("rateLimited")
            .labelled("retryAfter", TextualForm::optional(
                                        number_ ? std::optional(TextualForm::number(*number_))
                                                : std::nullopt))
            .str();
    case Case::parseFailed:
    case Case::unknown:
        return TextualForm(caseName()).labelled("details", optionalText()).str();
    case Case::incompatibleSource:
        return TextualForm(caseName()).labelled("requiredAPIVersion", optionalText()).str();
    case Case::policyViolation:
        // The violation appears as an unlabelled value in its qualified description.
        return TextualForm(caseName()).value(violation_->qualifiedDescription()).str();
    default:
        // Payload-free cases print only their name, for example "timeout".
        return std::string(caseName());
    }
}

}  // namespace karvel
