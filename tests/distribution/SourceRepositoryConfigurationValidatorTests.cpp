/*
 * Checks SourceRepositoryConfigurationValidator against a table of identifiers, index URLs,
 * allowed domains and trust policies, each case breaking at most one rule. Valid cases must not
 * throw. Every invalid case must throw SourceRepositoryClientError::invalidConfiguration, whose
 * description is its bare name, so a refusal does not say which rule failed. A second test pins
 * the text descriptions of client errors, including those that carry arguments.
 */
#include <gtest/gtest.h>

#include "EnrollmentTestSupport.h"
#include "distribution/SourceRepositoryClientError.h"
#include "distribution/SourceRepositoryConfigurationValidator.h"

namespace karvel {
namespace {

using Configuration = SourceRepositoryConfiguration;

TEST(SourceRepositoryConfigurationValidator, Rules) {
    struct Case {
        const char* name;
        std::string id;
        std::string indexURL;
        std::set<std::string> domains;
        Configuration::TrustPolicy policy;
        bool valid;
    };
    const std::string index = "https://repo.example.org/index.json";
    const std::set<std::string> domains = {"repo.example.org"};
    // Most cases reuse this Signed policy, the enrolled index and its domain, so only the field
    // under test varies.
    const Configuration::Signed key{"demo-repository-key"};
    // The index URL must use https (scheme case ignored) and have a non-empty host, no user info
    // and no fragment, even an empty one; ports and queries are allowed. The host may equal a
    // listed domain or be a subdomain of one, but badrepo.example.org does not match
    // repo.example.org. Listed domains must be lower case with more than one label, and one bad
    // domain refuses the configuration even beside a good one. Key IDs may be up to 128 characters
    // and must not start with '.' or '-'.
    const std::vector<Case> cases = {
        {"as enrolled", "demo.repo", index, domains, key, true},
        {"HTTPS in capitals", "demo.repo", "HTTPS://repo.example.org/index.json", domains, key, true},
        {"host in capitals", "demo.repo", "https://Repo.Example.ORG/index.json", domains, key, true},
        {"subdomain", "demo.repo", "https://cdn.repo.example.org/index.json", domains, key, true},
        {"query and port", "demo.repo", "https://repo.example.org:8443/index.json?v=2", domains, key, true},
        {"http", "demo.repo", "http://repo.example.org/index.json", domains, key, false},
        {"no scheme", "demo.repo", "//repo.example.org/index.json", domains, key, false},
        {"no host", "demo.repo", "https:/index.json", domains, key, false},
        {"empty host", "demo.repo", "https:///index.json", domains, key, false},
        {"fragment", "demo.repo", index + "#top", domains, key, false},
        {"empty fragment", "demo.repo", index + "#", domains, key, false},
        {"user", "demo.repo", "https://user@repo.example.org/index.json", domains, key, false},
        {"user and password", "demo.repo", "https://u:p@repo.example.org/index.json", domains, key, false},
        {"no domains", "demo.repo", index, {}, key, false},
        {"domain in capitals", "demo.repo", index, {"Repo.example.org"}, key, false},
        {"single-label domain", "demo.repo", index, {"repo.example.org", "org"}, key, false},
        {"host merely ending in the domain", "demo.repo", "https://badrepo.example.org/index.json", domains, key,
         false},
        {"host of another domain", "demo.repo", index, {"example.com"}, key, false},
        {"digits only", "123", index, domains, key, true},
        {"underscore", "a_b", index, domains, key, false},
        {"two separators", "a..b", index, domains, key, false},
        {"leading separator", "-ab", index, domains, key, false},
        {"trailing separator", "ab.", index, domains, key, false},
        {"capital", "Demo", index, domains, key, false},
        {"line feed after the identifier", "demo\n", index, domains, key, false},
        {"key ID of 128", "demo.repo", index, domains, Configuration::Signed{std::string(128, 'k')}, true},
        {"key ID of 129", "demo.repo", index, domains, Configuration::Signed{std::string(129, 'k')}, false},
        {"key ID starting with .", "demo.repo", index, domains, Configuration::Signed{".k"}, false},
        {"key ID starting with -", "demo.repo", index, domains, Configuration::Signed{"-bad"}, false},
        {"unsigned needs no key", "demo.repo", index, domains, Configuration::LegacyUnsigned{}, true},
    };
    const SourceRepositoryConfigurationValidator validator;
    for (const auto& c : cases) {
        // Each configuration is built fresh from the case's fields, so the cases do not affect one
        // another.
        const Configuration configuration{c.id, testing::url(c.indexURL), c.domains, c.policy};
        if (c.valid) {
            EXPECT_NO_THROW(validator.validate(configuration)) << c.name;
            continue;
        }
        // An exception of any other type escapes this try and fails the whole test.
        try {
            validator.validate(configuration);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const SourceRepositoryClientError& error) {
            EXPECT_EQ(error, SourceRepositoryClientError::invalidConfiguration()) << c.name;
            EXPECT_EQ(error.description(), "invalidConfiguration");
        }
    }
}

TEST(SourceRepositoryClientError, Descriptions) {
    // String arguments are quoted, numbers are printed bare, and responseTooLarge labels its
    // actual and maximum sizes.
    EXPECT_EQ(SourceRepositoryClientError::domainNotAllowed("a.example").description(), "domainNotAllowed(\"a.example\")");
    EXPECT_EQ(SourceRepositoryClientError::unexpectedHTTPStatus(404).description(), "unexpectedHTTPStatus(404)");
    EXPECT_EQ(SourceRepositoryClientError::responseTooLarge(3, 2).description(), "responseTooLarge(actual: 3, maximum: 2)");
    EXPECT_EQ(SourceRepositoryClientError::payloadIntegrityMismatch().description(), "payloadIntegrityMismatch");
}

}  // namespace
}  // namespace karvel
