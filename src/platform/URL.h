#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvel {

/// An RFC 3986 URI reference, kept as the text it was made from. The parts are
/// read with liburiparser; nothing is normalised unless asked.
class URL {
public:
    /// Strict reading, for text from the user or from files: nullopt unless the
    /// whole text is an RFC 3986 URI reference. "" is never a URL.
    static std::optional<URL> parse(std::string_view text);
    /// For text found in fetched documents: spaces, non-ASCII bytes, controls and
    /// the characters < > " ^ ` { | } \ are percent-encoded first, then read strictly.
    static std::optional<URL> parseFetched(std::string_view text);

    const std::string& text() const noexcept { return text_; }
    bool isAbsolute() const noexcept { return !scheme_.empty(); }
    /// As written (not lower-cased); "" when absent.
    const std::string& scheme() const noexcept { return scheme_; }
    /// The host as written, without brackets for IP literals; nullopt when absent.
    const std::optional<std::string>& host() const noexcept { return host_; }
    std::optional<int> port() const noexcept { return port_; }
    const std::string& path() const noexcept { return path_; }
    const std::optional<std::string>& query() const noexcept { return query_; }
    const std::optional<std::string>& fragment() const noexcept { return fragment_; }
    const std::optional<std::string>& userInfo() const noexcept { return userInfo_; }

    /// Resolves a reference against this URL as base (RFC 3986 section 5).
    std::optional<URL> resolve(const URL& reference) const;
    std::optional<URL> resolve(std::string_view reference) const;
    /// This URL with `path` appended to its path behind one "/" (added unless the
    /// path already ends in one); query and fragment stay behind it. nullopt when
    /// the result is no URI reference.
    std::optional<URL> appendingPath(std::string_view path) const;

    bool operator==(const URL& other) const noexcept { return text_ == other.text_; }

private:
    std::string text_;
    std::string scheme_;
    std::optional<std::string> host_;
    std::optional<int> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
    std::optional<std::string> userInfo_;
};

/// A host in the one form in which hosts are compared: lower-cased, and an IPv6
/// literal (with or without brackets) in its shortest standard text (RFC 5952),
/// so that "[::1]", "::1" and "0:0:0:0:0:0:0:1" are one host. Only for comparing:
/// a URL keeps its host as written.
std::string comparableHost(std::string_view host);

/// Percent-encodes the characters that fetched text may hold but a URI may not.
std::string percentEncodeFetchedText(std::string_view text);

/// A name or value for a query item: letters, digits and "-._~:/?@" stay, every
/// other byte (query delimiters, "+", "%", blanks, controls, non-ASCII) becomes
/// "%XX", so the reader gets back exactly the text written.
std::string percentEncodeQueryComponent(std::string_view text);

/// One item of a query as a reader sees it; `value` is absent for an item
/// written without "=", and "" for one written with "=" and nothing after it.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

/// The items of a query (the text after "?"), split at "&" and at each item's
/// first "=", names and values percent-decoded; "+" stays "+". An empty query
/// has no items; "a&" has two, the second with an empty name. nullopt when a
/// "%" is not followed by two hexadecimal digits.
std::optional<std::vector<URLQueryItem>> decodeQueryItems(std::string_view query);

}  // namespace karvel
