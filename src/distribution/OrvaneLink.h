#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Crypto.h"
#include "platform/URL.h"

namespace karvel {

/// What tells one kind of "orvane" link from another: its host, its path and the
/// most UTF-8 bytes its text may have.
struct OrvaneLinkKind {
    std::string_view host;
    std::string_view path;
    std::size_t maximumBytes;
};

/// Writes a link of the kind: "orvane://<host><path>?" and the items in order,
/// each value percent-encoded. nullopt when the text is longer than the kind's
/// limit (a link of exactly the limit is written).
std::optional<URL> makeOrvaneLink(const OrvaneLinkKind& kind,
                                  std::span<const std::pair<std::string_view, std::string_view>> items);

/// Applies the rules every link reader checks before it looks at a payload: the
/// length limit, the scheme and host (letter case aside), the exact path, no
/// user information or fragment (a bare "#" counts), and exactly the named query
/// items, each once, each with a value. Returns the values in the order of
/// `names`, or nullopt when a rule fails. The port is not examined.
std::optional<std::vector<std::string>> readOrvaneLink(const URL& link, const OrvaneLinkKind& kind,
                                                       std::span<const std::string_view> names);

/// A descriptor's bytes as a link payload: Base64 with "-" and "_" for "+" and
/// "/", without "=" padding.
std::string encodeLinkPayload(std::string_view bytes);

/// The bytes of a payload. Plain standard Base64 reads as well; missing padding
/// is restored; anything else outside the alphabet, misplaced padding, or a
/// length that leaves 1 over a multiple of 4 gives nullopt.
std::optional<Bytes> decodeLinkPayload(std::string_view payload);

}  // namespace karvel
