#include "networking/PrivateNetworkPolicy.h"

#include <array>
#include <charconv>
#include <optional>
#include <string>

#include "platform/Text.h"

namespace karvel {

namespace {

/// A whole decimal integer with an optional sign; nullopt on an empty piece,
/// any other character, or overflow.
std::optional<long long> readDecimal(std::string_view piece) {
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    if (piece.empty() || piece.front() < '0' || piece.front() > '9') return std::nullopt;
    long long value = 0;
    auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc() || end != piece.data() + piece.size()) return std::nullopt;
    return negative ? -value : value;
}

std::optional<std::array<int, 4>> readDottedQuad(std::string_view text) {
    std::array<int, 4> numbers{};
    std::size_t count = 0;
    std::size_t start = 0;
    while (true) {
        auto dot = text.find('.', start);
        auto piece = text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (count == 4) return std::nullopt;
        auto number = readDecimal(piece);
        if (!number || *number < 0 || *number > 255) return std::nullopt;
        numbers[count++] = static_cast<int>(*number);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (count != 4) return std::nullopt;
    return numbers;
}

}  // namespace

bool PrivateNetworkPolicy::isPrivateIPv4(std::uint32_t address) noexcept {
    for (const auto& block : privateIPv4Blocks) {
        std::uint32_t mask = ~std::uint32_t(0) << (32 - block.prefixLength);
        if ((address & mask) == block.base) return true;
    }
    return false;
}

bool PrivateNetworkPolicy::isPrivate(std::string_view host) {
    std::string lowered = text::lowercase(host);
    std::string_view h = lowered;
    while (!h.empty() && (h.front() == '[' || h.front() == ']')) h.remove_prefix(1);
    while (!h.empty() && (h.back() == '[' || h.back() == ']')) h.remove_suffix(1);
    if (h.empty()) return false;

    if (h == "localhost" || text::endsWith(h, ".localhost") || text::endsWith(h, ".local") || h == "::1")
        return true;

    // The unique-local and link-local IPv6 prefixes decide on their own: a bare
    // name that merely begins with these letters is not a local name.
    for (std::string_view prefix : {"fc", "fd", "fe8", "fe9", "fea", "feb"}) {
        if (text::startsWith(h, prefix)) return h.find(':') != std::string_view::npos;
    }

    if (auto quad = readDottedQuad(h)) {
        auto n = *quad;
        return isPrivateIPv4((std::uint32_t(n[0]) << 24) | (std::uint32_t(n[1]) << 16) | (std::uint32_t(n[2]) << 8) |
                             std::uint32_t(n[3]));
    }
    if (h.find(':') != std::string_view::npos) return false;
    // A single-label name, such as a router's or NAS's bare name, is local.
    return h.find('.') == std::string_view::npos;
}

}  // namespace karvel
