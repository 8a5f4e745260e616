/*
 * Wraps libsodium for Base64, SHA-256, random bytes, version 4 UUIDs and Ed25519 signing. Most
 * functions that call into libsodium first run ensureSodium, which initialises the library once
 * through a function-local static. Key signing relies on that having happened when the key was
 * built. Decoders return nullopt instead of throwing on malformed text, and the key type wipes its
 * seed and secret when destroyed.
 */
#include "platform/Crypto.h"

#include <array>
#include <sodium.h>
#include <stdexcept>

namespace karvel {

namespace {

void ensureSodium() {
    // The static's initialiser runs once even across threads. If sodium_init fails, the exception
    // escapes and the static stays uninitialised, so the next call tries again.
    static const bool ready = [] {
        if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
        return true;
    }();
    (void)ready;
}

const unsigned char* bytesOf(std::string_view text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string encode(std::string_view bytes, int variant) {
    ensureSodium();
    // The length libsodium reports counts a terminating NUL, which is written and then cut off
    // below.
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytesOf(bytes), bytes.size(), variant);
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

std::optional<Bytes> decode(std::string_view text, int variant) {
    ensureSodium();
    // Four characters decode to at most three bytes, and the extra three cover an unpadded tail.
    // Example: 6 characters reserve 6 bytes and decode to at most 4.
    Bytes out(text.size() / 4 * 3 + 3, '\0');
    std::size_t length = 0;
    const char* end = nullptr;
    // No characters are ignored, so any blank makes the call fail.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(),
                          nullptr, &length, &end, variant) != 0)
        return std::nullopt;
    // libsodium may stop before the end of the text; requiring it to consume all of it refuses
    // trailing characters.
    if (end != text.data() + text.size()) return std::nullopt;
    out.resize(length);
    return out;
}

class SystemRandom final : public RandomSource {
public:
    void fill(void* buffer, std::size_t size) override {
        ensureSodium();
        randombytes_buf(buffer, size);
    }
};

}  // namespace

std::string base64Encode(std::string_view bytes) { return encode(bytes, sodium_base64_VARIANT_ORIGINAL); }

std::optional<Bytes> base64Decode(std::string_view text) {
    // libsodium accepts a missing final padding only in the unpadded variants, so
    // the original variant is strict: length a multiple of four, padding required.
    if (text.size() % 4 != 0) return std::nullopt;
    return decode(text, sodium_base64_VARIANT_ORIGINAL);
}

std::string base64URLEncode(std::string_view bytes) {
    return encode(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::optional<Bytes> base64URLDecode(std::string_view text) {
    return decode(text, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
}

std::string hexLower(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto c = static_cast<unsigned char>(bytes[i]);
        // High nibble first: byte 0xAB becomes "ab".
        out[2 * i] = digits[c >> 4];
        out[2 * i + 1] = digits[c & 15];
    }
    return out;
}

Bytes sha256(std::string_view bytes) {
    ensureSodium();
    Bytes digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(digest.data()), bytesOf(bytes), bytes.size());
    return digest;
}

std::string sha256Hex(std::string_view bytes) { return hexLower(sha256(bytes)); }

bool isLowerHexSHA256(std::string_view text) noexcept {
    if (text.size() != 64) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string randomUUIDString(RandomSource& random) {
    std::array<unsigned char, 16> bytes{};
    random.fill(bytes.data(), bytes.size());
    // Only the top nibble of byte 6 and the top two bits of byte 8 are overwritten; the other 122
    // bits stay random.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // These dashes split the 16 bytes into groups of 4, 2, 2, 2 and 6.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(hex[bytes[i] >> 4]);
        text.push_back(hex[bytes[i] & 0x0F]);
    }
    return text;
}

RandomSource& systemRandom() {
    static SystemRandom random;
    return random;
}

std::optional<Ed25519PrivateKey> Ed25519PrivateKey::fromRaw(std::string_view seed) {
    if (seed.size() != rawSize) return std::nullopt;
    ensureSodium();
    Ed25519PrivateKey key;
    std::copy(seed.begin(), seed.end(), key.seed_.begin());
    // The public key and the 64-byte secret are derived from the seed once here, so sign and
    // publicKey only read them.
    crypto_sign_seed_keypair(key.public_.data(), key.secret_.data(), key.seed_.data());
    return key;
}

Ed25519PrivateKey Ed25519PrivateKey::generate(RandomSource& random) {
    std::array<unsigned char, 32> seed{};
    random.fill(seed.data(), seed.size());
    // fromRaw returns a key for any 32-byte seed, so the dereference always has a value; the local
    // copy of the seed is wiped afterwards.
    auto key = *fromRaw(std::string_view(reinterpret_cast<const char*>(seed.data()), seed.size()));
    sodium_memzero(seed.data(), seed.size());
    return key;
}

Ed25519PrivateKey::~Ed25519PrivateKey() {
    // The public key is left as is. Copies made by the defaulted copy operations each wipe their
    // own storage.
    sodium_memzero(seed_.data(), seed_.size());
    sodium_memzero(secret_.data(), secret_.size());
}

Bytes Ed25519PrivateKey::raw() const { return Bytes(seed_.begin(), seed_.end()); }

Bytes Ed25519PrivateKey::publicKey() const { return Bytes(public_.begin(), public_.end()); }

Bytes Ed25519PrivateKey::sign(std::string_view message) const {
    Bytes signature(crypto_sign_BYTES, '\0');
    // No ensureSodium call is needed, because a key exists only after fromRaw has run it.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytesOf(message),
                         message.size(), secret_.data());
    return signature;
}

bool ed25519Verify(std::string_view publicKey, std::string_view message, std::string_view signature) {
    // Wrong sizes are refused before libsodium reads the buffers at its fixed lengths.
    if (publicKey.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
    ensureSodium();
    return crypto_sign_verify_detached(bytesOf(signature), bytesOf(message), message.size(), bytesOf(publicKey)) ==
           0;
}

}  // namespace karvel
