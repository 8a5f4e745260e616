#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace karvel {

/// Whether a host names the user's own machine or local network. The request gate
/// asks it for one thing only: whether a self-hosted server may be reached over
/// plain http.
class PrivateNetworkPolicy {
public:
    PrivateNetworkPolicy() = delete;

    /// A pure test of the text: nothing is resolved. Accepts IPv6 literals with or
    /// without their brackets.
    static bool isPrivate(std::string_view host);

    /// One block of IPv4 addresses: the top `prefixLength` bits of `base`.
    struct IPv4Block {
        std::uint32_t base;
        int prefixLength;
    };
    /// The private IPv4 blocks: loopback, the RFC 1918 networks and link-local.
    /// The one list: the gate reads it for a private host, and the transport for an
    /// address no hop may reach. 0.0.0.0/8 is not in it. For the gate, private
    /// means plain http may be used, and "this network" is no network a user runs
    /// a server on, so 0.0.0.0 stays public there and needs https. The transport
    /// refuses it on top of this list, as unspecified, because a connection to
    /// 0.0.0.0 reaches the local machine.
    static constexpr std::array<IPv4Block, 5> privateIPv4Blocks = {{
        {0x0A000000, 8},   // 10.0.0.0/8
        {0x7F000000, 8},   // 127.0.0.0/8, loopback
        {0xA9FE0000, 16},  // 169.254.0.0/16, link-local
        {0xAC100000, 12},  // 172.16.0.0/12
        {0xC0A80000, 16},  // 192.168.0.0/16
    }};
    /// Whether the address (host byte order) lies in one of `privateIPv4Blocks`.
    static bool isPrivateIPv4(std::uint32_t address) noexcept;
};

}  // namespace karvel
