/*
 * Defines the error raised by repository index signing and verification: a kind plus up to two
 * texts and two integers. Instances are built only through named factories, so each kind carries
 * exactly the payload its description prints. Equality compares all five fields, so two errors of
 * one kind that differ in identifiers or sizes are not equal.
 */
#pragma once

#include <cstdint>
#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why a repository index could not be signed, or why a signed index is not trusted.
class RepositorySignatureError : public Error {
public:
    // description switches over every kind, so a new kind also needs a case there.
    enum class Kind {
        unsupportedEnvelopeVersion,
        repositoryIdentityMismatch,
        payloadTooLarge,
        requiredKeyMismatch,
        unsupportedSignatureAlgorithm,
        untrustedSigningKey,
        invalidSigningKey,
        invalidEnvelope,
        invalidRepositoryID,
        invalidKeyID,
        invalidSignatureEncoding,
        trustedKeyStoreUnavailable,
        invalidSignature,
        invalidPrivateKey,
    };

    // Only the version is kept, in firstNumber_. Both texts stay empty and secondNumber_ is 0.
    static RepositorySignatureError unsupportedEnvelopeVersion(std::int64_t version) {
        return RepositorySignatureError(Kind::unsupportedEnvelopeVersion, {}, {}, version, 0);
    }
    // expected goes to firstText_ and actual to secondText_, matching the labels that description
    // prints.
    static RepositorySignatureError repositoryIdentityMismatch(std::string expected, std::string actual) {
        return RepositorySignatureError(Kind::repositoryIdentityMismatch, std::move(expected),
                                        std::move(actual), 0, 0);
    }
    // actual is stored in firstNumber_ and maximum in secondNumber_. Example: actual 600 and
    // maximum 500 are printed in that order.
    static RepositorySignatureError payloadTooLarge(std::int64_t actual, std::int64_t maximum) {
        return RepositorySignatureError(Kind::payloadTooLarge, {}, {}, actual, maximum);
    }
    // Same layout as repositoryIdentityMismatch: the expected key identifier is held first and the
    // actual one second.
    static RepositorySignatureError requiredKeyMismatch(std::string expected, std::string actual) {
        return RepositorySignatureError(Kind::requiredKeyMismatch, std::move(expected),
                                        std::move(actual), 0, 0);
    }
    // Keeps the algorithm text that was rejected, in firstText_.
    static RepositorySignatureError unsupportedSignatureAlgorithm(std::string algorithm) {
        return RepositorySignatureError(Kind::unsupportedSignatureAlgorithm, std::move(algorithm), {}, 0, 0);
    }
    /// The required key identifier.
    static RepositorySignatureError untrustedSigningKey(std::string keyID) {
        return RepositorySignatureError(Kind::untrustedSigningKey, std::move(keyID), {}, 0, 0);
    }
    /// The required key identifier.
    static RepositorySignatureError invalidSigningKey(std::string keyID) {
        return RepositorySignatureError(Kind::invalidSigningKey, std::move(keyID), {}, 0, 0);
    }
    // Kinds without payload leave both texts empty and both numbers 0, so any two errors of such a
    // kind compare equal.
    static RepositorySignatureError invalidEnvelope() { return RepositorySignatureError(Kind::invalidEnvelope); }
    static RepositorySignatureError invalidRepositoryID() {
        return RepositorySignatureError(Kind::invalidRepositoryID);
    }
    static RepositorySignatureError invalidKeyID() { return RepositorySignatureError(Kind::invalidKeyID); }
    static RepositorySignatureError invalidSignatureEncoding() {
        return RepositorySignatureError(Kind::invalidSignatureEncoding);
    }
    static RepositorySignatureError trustedKeyStoreUnavailable() {
        return RepositorySignatureError(Kind::trustedKeyStoreUnavailable);
    }
    static RepositorySignatureError invalidSignature() { return RepositorySignatureError(Kind::invalidSignature); }
    static RepositorySignatureError invalidPrivateKey() {
        return RepositorySignatureError(Kind::invalidPrivateKey);
    }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;

    // Unused fields are compared too. The factories always leave them empty or 0, so in effect
    // this compares the kind and its payload.
    bool operator==(const RepositorySignatureError& other) const {
        return kind_ == other.kind_ && firstText_ == other.firstText_ &&
               secondText_ == other.secondText_ && firstNumber_ == other.firstNumber_ &&
               secondNumber_ == other.secondNumber_;
    }

private:
    // Private, so the factories are the only way to build an error. The defaults let payload-free
    // kinds pass just the kind.
    explicit RepositorySignatureError(Kind kind, std::string firstText = {}, std::string secondText = {},
                                      std::int64_t firstNumber = 0, std::int64_t secondNumber = 0)
        : kind_(kind),
          firstText_(std::move(firstText)),
          secondText_(std::move(secondText)),
          firstNumber_(firstNumber),
          secondNumber_(secondNumber) {}

    Kind kind_;
    // The payload in case order: texts (expected, actual; or the one identifier
    // or algorithm), numbers (the version; or actual, maximum).
    std::string firstText_;
    std::string secondText_;
    std::int64_t firstNumber_;
    std::int64_t secondNumber_;
};

}  // namespace karvel
