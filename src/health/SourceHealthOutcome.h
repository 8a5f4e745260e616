#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// How one check of a health run ended. Made only through `passed`, `failed` and
/// `skipped` (or by decoding, which takes any combination as it stands).
class SourceHealthOutcome {
public:
    enum class Kind { passed, failed, skipped };

    static std::string_view rawValue(Kind kind) noexcept;
    /// Exact, case-sensitive match of the raw text.
    static std::optional<Kind> kindFromRaw(std::string_view text) noexcept;

    static const SourceHealthOutcome& passed();
    /// `code` is the machine-readable cause, `details` the error's textual form.
    static SourceHealthOutcome failed(std::string code, std::optional<std::string> details);
    static SourceHealthOutcome skipped(std::string reason);

    Kind kind() const noexcept { return kind_; }
    const std::optional<std::string>& code() const noexcept { return code_; }
    const std::optional<std::string>& details() const noexcept { return details_; }
    const std::optional<std::string>& reason() const noexcept { return reason_; }

    /// Field by field; a present empty text differs from an absent one.
    bool operator==(const SourceHealthOutcome& other) const;

    static SourceHealthOutcome fromJSON(const JSONField& field);
    /// "kind" always; "code", "details" and "reason" only when present.
    JSONValue toJSON() const;

private:
    explicit SourceHealthOutcome(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<std::string> code_;
    std::optional<std::string> details_;
    std::optional<std::string> reason_;
};

}  // namespace karvel
