#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/Error.h"

namespace karvel::cli {

/// The errors of `publish`, each with one fixed text; a payload (a number, a
/// path as written or a resolved path) follows the text.
class PublicationCommandError : public Error {
public:
    enum class Kind {
        unsupportedSchema,
        unsupportedImplementation,
        unsafePath,
        insecurePrivateKey,
        invalidPrivateKey,
        existingArtifactDiffers,
        invalidPublicBaseURL,
        invalidAllowedDomains,
        sourceVersionAlreadyPublished,
        unsafeOutputDirectory,
        unsafeResource,
        invalidIcon,
    };

    static PublicationCommandError unsupportedSchema(std::int64_t version) {
        return {Kind::unsupportedSchema, std::to_string(version)};
    }
    /// `implementation` is the raw value, such as "wasm".
    static PublicationCommandError unsupportedImplementation(std::string implementation) {
        return {Kind::unsupportedImplementation, std::move(implementation)};
    }
    static PublicationCommandError unsafePath(std::string path) { return {Kind::unsafePath, std::move(path)}; }
    static PublicationCommandError insecurePrivateKey(std::string path) {
        return {Kind::insecurePrivateKey, std::move(path)};
    }
    static PublicationCommandError invalidPrivateKey(std::string path) {
        return {Kind::invalidPrivateKey, std::move(path)};
    }
    static PublicationCommandError existingArtifactDiffers(std::string path) {
        return {Kind::existingArtifactDiffers, std::move(path)};
    }
    static PublicationCommandError invalidPublicBaseURL() { return {Kind::invalidPublicBaseURL}; }
    static PublicationCommandError invalidAllowedDomains() { return {Kind::invalidAllowedDomains}; }
    static PublicationCommandError sourceVersionAlreadyPublished() { return {Kind::sourceVersionAlreadyPublished}; }
    /// The output directory as written in the configuration.
    static PublicationCommandError unsafeOutputDirectory(std::string path) {
        return {Kind::unsafeOutputDirectory, std::move(path)};
    }
    /// The icon or filters path as written in the configuration.
    static PublicationCommandError unsafeResource(std::string path) { return {Kind::unsafeResource, std::move(path)}; }
    static PublicationCommandError invalidIcon(std::string path) { return {Kind::invalidIcon, std::move(path)}; }

    Kind kind() const noexcept { return kind_; }
    const std::string& payload() const noexcept { return payload_; }
    std::string description() const override;
    bool operator==(const PublicationCommandError& other) const {
        return kind_ == other.kind_ && payload_ == other.payload_;
    }

private:
    PublicationCommandError(Kind kind, std::string payload = {}) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::string payload_;
};

}  // namespace karvel::cli
