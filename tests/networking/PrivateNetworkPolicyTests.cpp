/*
 * Checks PrivateNetworkPolicy: isPrivate on host text, covering names, bracketed and bare IPv6 and
 * dotted IPv4, and isPrivateIPv4 on a 32-bit address.
 */
#include <gtest/gtest.h>

#include "networking/PrivateNetworkPolicy.h"

namespace karvel {
namespace {

// Case does not matter and brackets are optional. A leading plus on an IPv4 address and a single
// dotless name such as nas are both taken as private.
TEST(PrivateNetworkPolicy, LocalNamesAndPrivateAddressesArePrivate) {
    for (const char* host : {"localhost", "LocalHost", "printer.local", "a.localhost", "::1", "[::1]", "10.1.2.3",
                             "127.0.0.1", "169.254.10.1", "172.16.0.1", "172.31.255.255", "192.168.0.1",
                             "+10.0.0.1", "[fd12:3456::1]", "fe80::1", "FE80::1", "fc00::1", "nas"}) {
        EXPECT_TRUE(PrivateNetworkPolicy::isPrivate(host)) << host;
    }
}

// Malformed dotted forms, a second sign, text that only starts like an IPv6 prefix, and empty or
// nested brackets are all refused.
TEST(PrivateNetworkPolicy, PublicAndMalformedHostsAreNot) {
    for (const char* host : {"172.32.0.1", "172.15.0.1", "169.253.0.1", "192.169.0.1", "0.0.0.0", "100.64.0.1",
                             "10.0.0.256", "10.0.0", "10.0.0.1.5", "10..0.1", "+-10.0.0.1", "2001:db8::1", "fdnas",
                             "fe8", "example.com", "", "[]", "[[]]"}) {
        EXPECT_FALSE(PrivateNetworkPolicy::isPrivate(host)) << host;
    }
}

TEST(PrivateNetworkPolicy, OneListOfPrivateIPv4BlocksWithTheirEdges) {
    // Each pair is an address and its expected answer, chosen mostly just inside or just outside
    // the edge of a block.
    const std::vector<std::pair<std::uint32_t, bool>> cases = {
        {0x0A000000, true},  {0x0AFFFFFF, true},  {0x09FFFFFF, false}, {0x0B000000, false},
        {0x7F000001, true},  {0xA9FE0000, true},  {0xA9FF0000, false}, {0xAC100000, true},
        {0xAC1FFFFF, true},  {0xAC200000, false}, {0xAC0FFFFF, false}, {0xC0A80000, true},
        {0xC0A9FFFF, false}, {0x00000000, false}, {0x00FFFFFF, false}, {0x64400001, false},
    };
    for (const auto& [address, isPrivate] : cases)
        EXPECT_EQ(PrivateNetworkPolicy::isPrivateIPv4(address), isPrivate) << std::hex << address;
}

}  // namespace
}  // namespace karvel
