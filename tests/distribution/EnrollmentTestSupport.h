#pragma once

#include <functional>
#include <string>

#include "distribution/RepositoryEnrollmentDescriptor.h"
#include "distribution/RepositoryEnrollmentRequest.h"
#include "platform/Crypto.h"
#include "platform/Error.h"
#include "platform/URL.h"

namespace karvel::testing {

/// The public key of the RFC 8032 test-1 seed, in Base64.
inline const std::string p1Base64 = "11qYAYKxCrfVS/7TyWQHOg7hcvPapiMlrwIaaPcHURo=";
inline const std::string p1Fingerprint = "21fe31dfa154a261626bf854046fd2271b7bed4b6abe45aa58877ef47f9721b9";
/// The public key of the RFC 8032 test-2 seed, in Base64.
inline const std::string p2Base64 = "PUAXw+hDiVqStwqnTRt+vJyYLM8uxJaMwM1V8Sr0Zgw=";

inline Bytes p1() { return *base64Decode(p1Base64); }
inline Bytes p2() { return *base64Decode(p2Base64); }

inline URL url(std::string_view text) { return *URL::parse(text); }

/// The description of the error a call throws, or "" when it succeeds.
inline std::string failureText(const std::function<void()>& call) {
    try {
        call();
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

/// demo.repo, run by "Demo Operator", its index on repo.example.org, key p1.
inline RepositoryEnrollmentRequest demoRequest() {
    return {
        .id = "demo.repo",
        .operatorName = "Demo Operator",
        .indexURL = url("https://repo.example.org/index.json"),
        .allowedDomains = {"repo.example.org"},
        .keyID = "demo-repository-key",
        .publicKey = p1(),
        .feedbackURL = std::nullopt,
    };
}

inline RepositoryEnrollmentDescriptor demoDescriptor() {
    return {1,     "demo.repo", "Demo Operator", url("https://repo.example.org/index.json"), {"repo.example.org"},
            "demo-repository-key", p1(), p1Fingerprint, std::nullopt};
}

}  // namespace karvel::testing
