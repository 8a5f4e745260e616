#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/URL.h"

namespace karvel::cli {

// Parsers of the options that follow the positional arguments. Each takes only
// the option arguments (for example `std::span(arguments).subspan(8)` for
// repository-create).

/// The options in order, without any "--recommended".
std::vector<std::string> removingRecommendedFlag(std::span<const std::string> options);

/// Whether any option is "--recommended".
bool hasRecommendedFlag(std::span<const std::string> options);

/// The "--icon-url" https URL, kept as typed, or nullopt when none is given.
/// Expects "--recommended" already removed. Throws `CLIError::usage()` for a name
/// without value, another name, or a value that is no https URL, and
/// `duplicateResourceOption("--icon-url")` for a second pair.
std::optional<URL> parseIconURLOption(std::span<const std::string> options);

/// The bytes of the files named by package-create's "--icon" and "--filters".
struct ResourceOptions {
    std::optional<std::string> icon;
    std::optional<std::string> filters;
    bool operator==(const ResourceOptions&) const = default;
};

/// Reads each value's file (limit 262,144 bytes) before looking at its name, so
/// a bad file is reported even after an unknown name. Throws `usage`,
/// `duplicateResourceOption` and the errors of `readInputFile`.
ResourceOptions parseResourceOptions(FileSystem& fileSystem, std::span<const std::string> options);

/// The comma-separated domains, trimmed and lower-cased, empty entries dropped.
std::vector<std::string> parseDomainList(std::string_view text);

}  // namespace karvel::cli
