#pragma once

#include <optional>
#include <string>

#include "platform/Crypto.h"
#include "services/CredentialHandle.h"

namespace karvel {

/// Keeps secrets on behalf of sources behind opaque handles. Every secret
/// belongs to one source, and every call names that source again. Failures are
/// `SourceError`s.
class SecureCredentialVault {
public:
    virtual ~SecureCredentialVault() = default;

    virtual CredentialHandle store(const Bytes& secret, const std::string& sourceID, const std::string& label) = 0;
    virtual std::optional<Bytes> secret(const CredentialHandle& handle, const std::string& sourceID) = 0;
    virtual void remove(const CredentialHandle& handle, const std::string& sourceID) = 0;
};

}  // namespace karvel
