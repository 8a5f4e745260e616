#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why no selector configuration could be read from a Madara source; described in
/// its textual form, such as `nonLiteralOverride("altNameSelector")`.
class MadaraSelectorConfigurationError : public Error {
public:
    enum class Kind { unsupportedOverride, nonLiteralOverride, notConfigurationCandidate };

    /// The class overrides a member no configuration can express.
    static MadaraSelectorConfigurationError unsupportedOverride(std::string name) {
        return MadaraSelectorConfigurationError(Kind::unsupportedOverride, std::move(name));
    }
    /// A member a configuration could express is not a plain literal.
    static MadaraSelectorConfigurationError nonLiteralOverride(std::string name) {
        return MadaraSelectorConfigurationError(Kind::nonLiteralOverride, std::move(name));
    }
    static MadaraSelectorConfigurationError notConfigurationCandidate() {
        return MadaraSelectorConfigurationError(Kind::notConfigurationCandidate, {});
    }

    Kind kind() const noexcept { return kind_; }
    /// The override's name; empty for `notConfigurationCandidate`.
    const std::string& name() const noexcept { return name_; }

    std::string description() const override;
    bool operator==(const MadaraSelectorConfigurationError& other) const noexcept {
        return kind_ == other.kind_ && name_ == other.name_;
    }

private:
    MadaraSelectorConfigurationError(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}

    Kind kind_;
    std::string name_;
};

}  // namespace karvel
