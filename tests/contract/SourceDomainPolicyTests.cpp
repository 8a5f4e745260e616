/*
 * Pins isValidDeclaredDomain to lowercase ASCII names with at least two labels. Each label must be
 * at most 63 bytes and may not start or end with a hyphen, and the whole name is limited to 253
 * bytes. The check refuses local-style names and any text that reads as a four-part IPv4 address,
 * even with leading zeros.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contract/SourceDomainPolicy.h"

namespace karvel {
namespace {

// Builds a run of 'a' so the 63-byte label and 253-byte name limits can be hit exactly.
std::string label(std::size_t length) { return std::string(length, 'a'); }

TEST(SourceDomainPolicyTests, AcceptsPlainPublicNames) {
    for (const std::string& domain : std::vector<std::string>{"example.com", "a.b.example.com", "256.1.1.1", "1.2.3", "1.2.3.4.5",
                                     "xn--d1a.com", "my-site.com", "a--b.com", "site.locals",
                                     "site.localdomain", label(63) + ".com",
                                     // 253 bytes in all.
                                     label(63) + "." + label(63) + "." + label(63) + "." + label(61)}) {
        EXPECT_TRUE(SourceDomainPolicy::isValidDeclaredDomain(domain)) << domain;
    }
}

TEST(SourceDomainPolicyTests, RefusesEverythingElse) {
    for (const std::string& domain : std::vector<std::string>
         {"", "Example.com", "example.com.", "example.com:443", "example.com/path", "*.a.com",
          "localhost", "a.localhost", "a.local", "com", ".example.com", "a..b", "1.2.3.4",
          "255.255.255.255", "01.02.03.04", "0000000000000000000000001.2.3.4", "a_b.com",
          "a b.com", "-a.com", "a-.com", "ex\xc3\xa4mple.com", label(64) + ".com",
          // 254 bytes in all.
          label(63) + "." + label(63) + "." + label(63) + "." + label(62)}) {
        EXPECT_FALSE(SourceDomainPolicy::isValidDeclaredDomain(domain)) << domain;
    }
}

}  // namespace
}  // namespace karvel
