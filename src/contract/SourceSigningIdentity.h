#pragma once

#include <string>

#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// The publisher's key identifier, signature algorithm and signature that a
/// manifest carries.
struct SourceSigningIdentity {
    std::string keyID;
    std::string algorithm;
    std::string signature;

    /// Texts compare by canonical equivalence, letter case counting.
    bool operator==(const SourceSigningIdentity& other) const;

    static SourceSigningIdentity fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
