#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The opaque name of a secret kept in a credential vault: safe to store
/// anywhere, since it reveals nothing of the secret.
struct CredentialHandle {
    std::string rawValue;

    bool operator==(const CredentialHandle&) const = default;
    auto operator<=>(const CredentialHandle&) const = default;

    /// {"rawValue": text}
    static CredentialHandle fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
