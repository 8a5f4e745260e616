/*
 * Wraps ICU's RegexPattern: the constructor compiles the UTF-8 pattern with the flags from Options
 * and throws RegexError when it does not compile, and compile turns that throw into nullopt.
 * matches, search and find all go through Impl::reset. That points one lazily created matcher at a
 * UText over the caller's bytes, so each call replaces the input and match state of the call
 * before it. replaceAll instead converts to UTF-16 and uses a matcher of its own. A copy clones
 * the compiled pattern and starts with no matcher or text.
 */
#include "platform/Regex.h"

#include <unicode/regex.h>
#include <unicode/utext.h>

#include "platform/TextualForm.h"

namespace karvel {

std::string RegexError::description() const {
    return TextualForm("invalidPattern").value(TextualForm::quoted(pattern_)).str();
}

struct Regex::Impl {
    std::unique_ptr<icu::RegexPattern> pattern;
    // One matcher reused across calls; the program runs one command thread.
    std::unique_ptr<icu::RegexMatcher> matcher;
    // Reopened over each new input by reset, reusing this handle. The UText views the caller's
    // bytes without copying them, so it stays valid only during the call that opened it.
    UText* text = nullptr;

    ~Impl() {
        // The matcher is destroyed before the UText it was last reset to is closed.
        matcher.reset();
        if (text) utext_close(text);
    }

    icu::RegexMatcher& reset(std::string_view input) {
        UErrorCode status = U_ZERO_ERROR;
        // Passing the previous UText lets ICU reuse it rather than open a new one.
        text = utext_openUTF8(text, input.data(), static_cast<int64_t>(input.size()), &status);
        // Created on the first call and then only reset, so it keeps its link to the compiled
        // pattern across calls.
        if (!matcher) matcher.reset(pattern->matcher(status));
        matcher->reset(text);
        return *matcher;
    }
};

namespace {

uint32_t flagsOf(const Regex::Options& options) {
    uint32_t flags = 0;
    if (options.caseInsensitive) flags |= UREGEX_CASE_INSENSITIVE;
    if (options.dotMatchesAll) flags |= UREGEX_DOTALL;
    if (options.multiline) flags |= UREGEX_MULTILINE;
    return flags;
}

std::unique_ptr<icu::RegexPattern> compilePattern(std::string_view pattern, uint32_t flags) {
    UErrorCode status = U_ZERO_ERROR;
    UParseError error;
    auto source = icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(source, flags, error, status));
    // Any compile error yields nullptr, and the constructor turns that into RegexError.
    if (U_FAILURE(status)) return nullptr;
    return compiled;
}

}  // namespace

// pattern_ keeps the source text so that RegexError and pattern() can report it.
Regex::Regex(std::string_view pattern, Options options) : pattern_(pattern), impl_(std::make_unique<Impl>()) {
    impl_->pattern = compilePattern(pattern, flagsOf(options));
    if (!impl_->pattern) throw RegexError(pattern_);
}

std::optional<Regex> Regex::compile(std::string_view pattern, Options options) {
    try {
        return Regex(pattern, options);
    } catch (const RegexError&) {
        return std::nullopt;
    }
}

Regex::~Regex() = default;
Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;

// Clones the compiled pattern instead of sharing it, and gives the copy a fresh Impl whose matcher
// and text appear on its first call, so two copies never share match state.
Regex::Regex(const Regex& other) : pattern_(other.pattern_), impl_(std::make_unique<Impl>()) {
    impl_->pattern.reset(other.impl_->pattern->clone());
}

Regex& Regex::operator=(const Regex& other) {
    // Builds a full copy first and then move-assigns it, so a failure while copying leaves this
    // object as it was.
    if (this != &other) *this = Regex(other);
    return *this;
}

bool Regex::matches(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    // The whole input must match; an ICU error counts as no match.
    bool result = impl_->reset(text).matches(status);
    return U_SUCCESS(status) && result;
}

bool Regex::search(std::string_view text) const {
    UErrorCode status = U_ZERO_ERROR;
    auto& matcher = impl_->reset(text);
    bool result = matcher.find(0, status);
    return U_SUCCESS(status) && result;
}

std::optional<Regex::Match> Regex::find(std::string_view text, std::size_t from) const {
    UErrorCode status = U_ZERO_ERROR;
    auto& matcher = impl_->reset(text);
    // Over a UTF-8 UText, ICU's native indexes are byte offsets. from may equal text.size(), so an
    // empty match at the very end can still be found.
    if (from > text.size() || !matcher.find(static_cast<int64_t>(from), status) || U_FAILURE(status))
        return std::nullopt;
    Match match;
    match.begin = static_cast<std::size_t>(matcher.start64(status));
    match.end = static_cast<std::size_t>(matcher.end64(status));
    for (int32_t group = 1; group <= matcher.groupCount(); ++group) {
        int64_t begin = matcher.start64(group, status);
        int64_t end = matcher.end64(group, status);
        // ICU reports -1 for a group that took no part in the match, and it becomes an npos pair.
        if (begin < 0) match.groups.emplace_back(std::string_view::npos, std::string_view::npos);
        else match.groups.emplace_back(static_cast<std::size_t>(begin), static_cast<std::size_t>(end));
    }
    return match;
}

std::string Regex::replaceAll(std::string_view text, std::string_view replacement) const {
    UErrorCode status = U_ZERO_ERROR;
    auto input = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // A separate matcher over a UTF-16 copy, so the shared matcher's text is left alone; on any
    // failure the input comes back unchanged.
    std::unique_ptr<icu::RegexMatcher> matcher(impl_->pattern->matcher(input, status));
    if (U_FAILURE(status)) return std::string(text);
    auto result = matcher->replaceAll(
        icu::UnicodeString::fromUTF8(icu::StringPiece(replacement.data(), static_cast<int32_t>(replacement.size()))),
        status);
    if (U_FAILURE(status)) return std::string(text);
    std::string out;
    result.toUTF8String(out);
    return out;
}

}  // namespace karvel
