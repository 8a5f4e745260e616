#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a Mihon source did not convert into a declarative definition. Rendered in
/// its textual form: `notDeclarativeCandidate`, or `unsupportedTemplate("…")`.
class MihonConversionError : public Error {
public:
    enum class Kind { unsupportedTemplate, notDeclarativeCandidate };

    /// `message` names the Kotlin function and the construct the converter does not read.
    static MihonConversionError unsupportedTemplate(std::string message) {
        return MihonConversionError(Kind::unsupportedTemplate, std::move(message));
    }
    static MihonConversionError notDeclarativeCandidate() {
        return MihonConversionError(Kind::notDeclarativeCandidate, {});
    }

    Kind kind() const noexcept { return kind_; }
    /// The message of `unsupportedTemplate`; empty for the other case.
    const std::string& message() const noexcept { return message_; }

    std::string description() const override;
    bool operator==(const MihonConversionError& other) const {
        return kind_ == other.kind_ && message_ == other.message_;
    }

private:
    MihonConversionError(Kind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

}  // namespace karvel
