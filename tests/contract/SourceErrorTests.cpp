/*
 * Checks SourceError and PolicyViolation as values: their description text, case names and
 * equality, and that a thrown SourceError can be caught as Error. description prints the case name
 * and its labelled associated values. Present optionals are wrapped as Optional(...) and absent
 * ones as nil. A violation nested in a SourceError is qualified with SourceAPI type prefixes,
 * while a violation described alone is not.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "contract/SourceError.h"

namespace karvel {
namespace {

// Each case fixes one textual form, including how optional payloads and nested violations are
// printed.
TEST(SourceErrorTests, TextualForms) {
    struct Case {
        SourceError error;
        std::string expected;
    } cases[] = {
        {SourceError::unsupportedOperation(), "unsupportedOperation"},
        {SourceError::networkUnavailable(), "networkUnavailable"},
        {SourceError::parseFailed("Page must be positive"),
         R"(parseFailed(details: Optional("Page must be positive")))"},
        {SourceError::parseFailed(std::nullopt), "parseFailed(details: nil)"},
        {SourceError::parseFailed("a\"b\n"), R"(parseFailed(details: Optional("a\"b\n")))"},
        {SourceError::unknown("HTTP 418"), R"(unknown(details: Optional("HTTP 418")))"},
        {SourceError::rateLimited(std::nullopt), "rateLimited(retryAfter: nil)"},
        {SourceError::rateLimited(120), "rateLimited(retryAfter: Optional(120.0))"},
        {SourceError::rateLimited(1.5), "rateLimited(retryAfter: Optional(1.5))"},
        {SourceError::policyViolation(PolicyViolation::tooManyRequests()),
         "policyViolation(SourceAPI.PolicyViolation.tooManyRequests)"},
        {SourceError::policyViolation(PolicyViolation::urlTooLong(5000, 4096)),
         "policyViolation(SourceAPI.PolicyViolation.urlTooLong(actual: 5000, maximum: 4096))"},
        {SourceError::policyViolation(PolicyViolation::capabilityNotDeclared(SourceCapability::cookies)),
         "policyViolation(SourceAPI.PolicyViolation.capabilityNotDeclared("
         "SourceAPI.SourceCapability.cookies))"},
        {SourceError::policyViolation(PolicyViolation::domainNotAllowed("a.example")),
         R"(policyViolation(SourceAPI.PolicyViolation.domainNotAllowed("a.example")))"},
        {SourceError::policyViolation(PolicyViolation::headerValueNotAllowed("Cookie")),
         R"(policyViolation(SourceAPI.PolicyViolation.headerValueNotAllowed("Cookie")))"},
        {SourceError::policyViolation(PolicyViolation::responseTooLarge(9, 8)),
         "policyViolation(SourceAPI.PolicyViolation.responseTooLarge(actual: 9, maximum: 8))"},
        {SourceError::incompatibleSource("1.2.0"),
         R"(incompatibleSource(requiredAPIVersion: Optional("1.2.0")))"},
        {SourceError::incompatibleSource(std::nullopt), "incompatibleSource(requiredAPIVersion: nil)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.error.description(), c.expected);
}

TEST(SourceErrorTests, AViolationAloneIsDescribedUnqualified) {
    // Without an enclosing SourceError the SourceAPI.PolicyViolation prefix is dropped.
    EXPECT_EQ(PolicyViolation::bodyTooLarge(3, 2).description(), "bodyTooLarge(actual: 3, maximum: 2)");
    EXPECT_EQ(PolicyViolation::methodNotAllowed("PUT").description(), R"(methodNotAllowed("PUT"))");
    EXPECT_EQ(PolicyViolation::redirectNotAllowed().description(), "redirectNotAllowed");
}

TEST(SourceErrorTests, CaseNames) {
    // caseName returns only the case identifier, without associated values, for both types.
    EXPECT_EQ(SourceError::unsupportedOperation().caseName(), "unsupportedOperation");
    EXPECT_EQ(SourceError::contentUnavailable().caseName(), "contentUnavailable");
    EXPECT_EQ(SourceError::policyViolation(PolicyViolation::invalidURL()).caseName(), "policyViolation");
    EXPECT_EQ(SourceError::rateLimited(1).caseName(), "rateLimited");
    EXPECT_EQ(PolicyViolation::queryItemNotAllowed().caseName(), "queryItemNotAllowed");
}

TEST(SourceErrorTests, Equality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(SourceError::unsupportedOperation(), SourceError::unsupportedOperation());
    EXPECT_NE(SourceError::unsupportedOperation(), SourceError::sourceChanged());
    // Equality compares the case and every payload: an absent detail differs from an empty string,
    // and the same text under parseFailed and unknown differs.
    EXPECT_NE(SourceError::parseFailed(std::nullopt), SourceError::parseFailed(""));
    EXPECT_NE(SourceError::parseFailed("x"), SourceError::unknown("x"));
    EXPECT_EQ(SourceError::rateLimited(std::nullopt), SourceError::rateLimited(std::nullopt));
    EXPECT_NE(SourceError::rateLimited(std::nullopt), SourceError::rateLimited(0));
    // 120 and 120.0 become the same double, so they compare equal.
    EXPECT_EQ(SourceError::rateLimited(120), SourceError::rateLimited(120.0));
    // NaN is unequal to itself under double comparison, so two errors carrying it are unequal too.
    EXPECT_NE(SourceError::rateLimited(nan), SourceError::rateLimited(nan));
    EXPECT_EQ(SourceError::policyViolation(PolicyViolation::urlTooLong(5000, 4096)),
              SourceError::policyViolation(PolicyViolation::urlTooLong(5000, 4096)));
    EXPECT_NE(SourceError::policyViolation(PolicyViolation::urlTooLong(5000, 4096)),
              SourceError::policyViolation(PolicyViolation::urlTooLong(5000, 8192)));
    EXPECT_NE(PolicyViolation::urlTooLong(1, 2), PolicyViolation::bodyTooLarge(1, 2));
    EXPECT_NE(PolicyViolation::capabilityNotDeclared(SourceCapability::cookies),
              PolicyViolation::capabilityNotDeclared(SourceCapability::network));
    // Texts compare by canonical equivalence, letter case counting.
    EXPECT_EQ(SourceError::parseFailed("caf\u00e9"), SourceError::parseFailed("cafe\u0301"));
    EXPECT_NE(SourceError::parseFailed("Cafe"), SourceError::parseFailed("cafe"));
    // The same canonical comparison applies to texts carried inside a PolicyViolation.
    EXPECT_EQ(PolicyViolation::domainNotAllowed("\u00e9.example"),
              PolicyViolation::domainNotAllowed("e\u0301.example"));
    // headerNotAllowed and headerValueNotAllowed are distinct cases, even with identical text.
    EXPECT_NE(PolicyViolation::headerNotAllowed("a"), PolicyViolation::headerValueNotAllowed("a"));
}

TEST(SourceErrorTests, IsThrownAndCaughtAsAnError) {
    // Thrown by value and caught by reference to the Error base, so description must be reachable
    // through the base.
    try {
        throw SourceError::policyViolation(PolicyViolation::tooManyRequests());
    } catch (const Error& error) {
        EXPECT_EQ(error.description(), "policyViolation(SourceAPI.PolicyViolation.tooManyRequests)");
        // The cast recovers the concrete type; a null result would mean the caught object is some
        // other Error.
        const auto* sourceError = dynamic_cast<const SourceError*>(&error);
        ASSERT_NE(sourceError, nullptr);
        // violation() is non-null for the policyViolation case, and its kind() yields the
        // PolicyViolation::Case value.
        ASSERT_NE(sourceError->violation(), nullptr);
        EXPECT_EQ(sourceError->violation()->kind(), PolicyViolation::Case::tooManyRequests);
    }
}

}  // namespace
}  // namespace karvel
