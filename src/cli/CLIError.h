#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace karvel::cli {

/// The front end's own failures, each with a fixed message text.
class CLIError : public Error {
public:
    enum class Kind {
        duplicateResourceOption,
        draftUnavailable,
        packageHasNoIcon,
        usage,
        invalidPublicKey,
        invalidPrivateKey,
        insecurePrivateKeyFile,
        inputNotRegularFile,
        inputTooLarge,
        outputAlreadyExists,
        cannotWriteOutput,
        invalidUTF8,
        invalidCorpus,
        invalidQuery,
        invalidLanguage,
        corpusGroupNotFound,
    };

    /// The option as typed ("--icon-url", "--icon", "--filters").
    static CLIError duplicateResourceOption(std::string option);
    /// A present reason, even an empty one, is appended after ": ".
    static CLIError draftUnavailable(std::optional<std::string> reason = std::nullopt);
    /// The source's manifest `id`.
    static CLIError packageHasNoIcon(std::string sourceID);
    static CLIError usage() { return CLIError(Kind::usage); }
    static CLIError invalidPublicKey() { return CLIError(Kind::invalidPublicKey); }
    static CLIError invalidPrivateKey() { return CLIError(Kind::invalidPrivateKey); }
    static CLIError insecurePrivateKeyFile() { return CLIError(Kind::insecurePrivateKeyFile); }
    static CLIError inputNotRegularFile() { return CLIError(Kind::inputNotRegularFile); }
    static CLIError inputTooLarge() { return CLIError(Kind::inputTooLarge); }
    static CLIError outputAlreadyExists() { return CLIError(Kind::outputAlreadyExists); }
    static CLIError cannotWriteOutput() { return CLIError(Kind::cannotWriteOutput); }
    static CLIError invalidUTF8() { return CLIError(Kind::invalidUTF8); }
    static CLIError invalidCorpus() { return CLIError(Kind::invalidCorpus); }
    static CLIError invalidQuery() { return CLIError(Kind::invalidQuery); }
    static CLIError invalidLanguage() { return CLIError(Kind::invalidLanguage); }
    static CLIError corpusGroupNotFound() { return CLIError(Kind::corpusGroupNotFound); }

    Kind kind() const noexcept { return kind_; }
    /// The option, the source id or the reason; nullopt for the cases without one.
    const std::optional<std::string>& payload() const noexcept { return payload_; }
    std::string description() const override;

    bool operator==(const CLIError& other) const {
        return kind_ == other.kind_ && payload_ == other.payload_;
    }

private:
    explicit CLIError(Kind kind, std::optional<std::string> payload = std::nullopt)
        : kind_(kind), payload_(std::move(payload)) {}

    Kind kind_;
    std::optional<std::string> payload_;
};

/// "usage: karvel " and every documented command form joined by " | ", on one
/// line without a line break.
const std::string& usageText();

}  // namespace karvel::cli
