#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Error.h"

namespace karvel {

class RegexError : public Error {
public:
    explicit RegexError(std::string pattern) : pattern_(std::move(pattern)) {}
    const std::string& pattern() const noexcept { return pattern_; }
    std::string description() const override;

private:
    std::string pattern_;
};

struct RegexOptions {
    bool caseInsensitive = false;
    bool dotMatchesAll = false;
    bool multiline = false;
};

/// An ICU regular expression compiled once. `matches` is a whole-text match;
/// `search` finds the pattern anywhere (ICU's "$" also matches before a single
/// final line terminator). Safe to share between calls on one thread.
class Regex {
public:
    using Options = RegexOptions;
    /// Throws RegexError when the pattern does not compile.
    explicit Regex(std::string_view pattern, Options options);
    explicit Regex(std::string_view pattern) : Regex(pattern, Options{}) {}
    /// nullopt when the pattern does not compile.
    static std::optional<Regex> compile(std::string_view pattern, Options options = {});
    ~Regex();
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    Regex(const Regex&);
    Regex& operator=(const Regex&);

    bool matches(std::string_view text) const;
    bool search(std::string_view text) const;

    struct Match {
        std::size_t begin = 0;  // byte offsets into the searched text
        std::size_t end = 0;
        /// Capture groups as byte ranges; an unmatched group has begin == npos.
        std::vector<std::pair<std::size_t, std::size_t>> groups;
    };
    /// The first match at or after byte `from`.
    std::optional<Match> find(std::string_view text, std::size_t from = 0) const;
    /// Replaces every match; `replacement` uses ICU's "$1" group syntax.
    std::string replaceAll(std::string_view text, std::string_view replacement) const;

    const std::string& pattern() const noexcept { return pattern_; }

private:
    struct Impl;
    std::string pattern_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace karvel
