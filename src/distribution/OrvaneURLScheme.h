#pragma once

#include <string_view>

namespace karvel {

/// The reader app's URL scheme: publisher enrollment, repository enrollment and
/// install links all use it, written in lower case.
struct OrvaneURLScheme {
    OrvaneURLScheme() = delete;
    static constexpr std::string_view enrollment = "orvane";
};

}  // namespace karvel
