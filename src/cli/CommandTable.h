#pragma once

#include <cstddef>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace karvel::cli {

struct CommandContext;

/// A command body: gets the whole argument list, the command word at index 0,
/// and the context it prints and reaches the outside through.
using CommandBody = void (*)(const std::vector<std::string>& arguments, CommandContext& context);

/// The rule on the length of the argument list, command word included.
struct ArgumentCount {
    std::size_t minimum = 0;
    std::size_t maximum = 0;

    static constexpr ArgumentCount exactly(std::size_t n) { return {n, n}; }
    static constexpr ArgumentCount atLeast(std::size_t n) {
        return {n, std::numeric_limits<std::size_t>::max()};
    }
    static constexpr ArgumentCount between(std::size_t low, std::size_t high) { return {low, high}; }

    constexpr bool admits(std::size_t count) const { return count >= minimum && count <= maximum; }
};

/// One row of the command table: the word, its count rule and its body
/// (nullptr while the body has not landed).
struct CommandRow {
    std::string_view word;
    ArgumentCount count;
    CommandBody body;
};

/// The program's 35 commands, in the order the dispatcher tries them.
std::span<const CommandRow> commandTable();

}  // namespace karvel::cli
