#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel::cli {

/// The errors of `init`, each with one fixed text; a format value or a path
/// follows the text where there is one.
class SourceProjectInitializationError : public Error {
public:
    enum class Kind {
        unsupportedFormat,
        cannotCreateFile,
        usage,
        invalidProviderURL,
        invalidPublicURL,
        invalidLanguage,
        outputNotEmpty,
        invalidName,
        invalidDeveloper,
    };

    /// The `--format` value as given.
    static SourceProjectInitializationError unsupportedFormat(std::string format) {
        return {Kind::unsupportedFormat, std::move(format)};
    }
    static SourceProjectInitializationError cannotCreateFile(std::string path) {
        return {Kind::cannotCreateFile, std::move(path)};
    }
    static SourceProjectInitializationError usage() { return {Kind::usage}; }
    static SourceProjectInitializationError invalidProviderURL() { return {Kind::invalidProviderURL}; }
    static SourceProjectInitializationError invalidPublicURL() { return {Kind::invalidPublicURL}; }
    static SourceProjectInitializationError invalidLanguage() { return {Kind::invalidLanguage}; }
    static SourceProjectInitializationError outputNotEmpty() { return {Kind::outputNotEmpty}; }
    /// A `--name` value that is not UTF-8: it would make the project's files unreadable.
    static SourceProjectInitializationError invalidName() { return {Kind::invalidName}; }
    /// The same for `--developer`.
    static SourceProjectInitializationError invalidDeveloper() { return {Kind::invalidDeveloper}; }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const SourceProjectInitializationError& other) const {
        return kind_ == other.kind_ && payload_ == other.payload_;
    }

private:
    SourceProjectInitializationError(Kind kind, std::string payload = {}) : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::string payload_;
};

}  // namespace karvel::cli
