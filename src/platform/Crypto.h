#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Error.h"

namespace karvel {

using Bytes = std::string;  // raw bytes; std::string keeps them cheap to pass and compare

/// Standard Base64 with padding.
std::string base64Encode(std::string_view bytes);
/// Strict standard Base64 (padding required, no blanks): nullopt when malformed.
std::optional<Bytes> base64Decode(std::string_view text);
/// Link payload form: Base64 with "+"→"-", "/"→"_" and no "=" padding.
std::string base64URLEncode(std::string_view bytes);
std::optional<Bytes> base64URLDecode(std::string_view text);

std::string hexLower(std::string_view bytes);

/// SHA-256 digest: 32 raw bytes.
Bytes sha256(std::string_view bytes);
/// Lower-case hexadecimal SHA-256 digest.
std::string sha256Hex(std::string_view bytes);
/// Whether the text is a SHA-256 digest as `sha256Hex` writes it: exactly 64
/// digits of "0-9a-f" (upper case refused).
bool isLowerHexSHA256(std::string_view text) noexcept;

/// Source of randomness; injectable so tests can fix what is "random".
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual void fill(void* buffer, std::size_t size) = 0;
};
/// The operating system's randomness (libsodium's randombytes).
RandomSource& systemRandom();

/// A new random (version 4) UUID in its 36-character text form, upper-case
/// hexadecimal: 8-4-4-4-12 digits joined by "-".
std::string randomUUIDString(RandomSource& random);

class CryptoError : public Error {
public:
    explicit CryptoError(std::string text) : text_(std::move(text)) {}
    std::string description() const override { return text_; }

private:
    std::string text_;
};

/// An Ed25519 signing key held as its 32-byte seed (the "raw" private key).
class Ed25519PrivateKey {
public:
    static constexpr std::size_t rawSize = 32;
    /// nullopt unless exactly 32 bytes.
    static std::optional<Ed25519PrivateKey> fromRaw(std::string_view seed);
    static Ed25519PrivateKey generate(RandomSource& random = systemRandom());
    ~Ed25519PrivateKey();
    Ed25519PrivateKey(const Ed25519PrivateKey&) = default;
    Ed25519PrivateKey& operator=(const Ed25519PrivateKey&) = default;

    Bytes raw() const;
    /// The 32-byte raw public key.
    Bytes publicKey() const;
    /// A 64-byte detached signature.
    Bytes sign(std::string_view message) const;

private:
    Ed25519PrivateKey() = default;
    std::array<unsigned char, 32> seed_{};
    std::array<unsigned char, 32> public_{};
    std::array<unsigned char, 64> secret_{};
};

/// Checks a 64-byte detached signature against a 32-byte raw public key.
/// Wrong sizes verify as false.
bool ed25519Verify(std::string_view publicKey, std::string_view message,
                   std::string_view signature);

}  // namespace karvel
