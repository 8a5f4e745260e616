/*
 * Reads and builds URI references. parse first lets uriparser confirm that the whole text is an
 * RFC 3986 reference. It then cuts the text with the local split into scheme, authority, path,
 * query and fragment, and splits the authority into user info, host and port, keeping the text
 * itself in text_. resolve hands both texts to uriparser, serialises the result, restores the IPv6
 * literal as it was written, and reads the outcome through parse again, so every URL is filled by
 * the same splitting. The free functions percent-encode fetched text and query components, decode
 * query items and bring hosts into one comparable form.
 */
#include "platform/URL.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>

#include <uriparser/Uri.h>

#include "platform/Text.h"

namespace karvel {

namespace {

// Splits an already validated reference into its five parts (RFC 3986, appendix B).
struct Parts {
    // These are views into the text given to split and stay valid only while that text lives
    // unchanged.
    std::string_view scheme, authority, path, query, fragment;
    bool hasAuthority = false, hasQuery = false, hasFragment = false;
};

Parts split(std::string_view text) {
    Parts parts;
    std::size_t i = 0;
    std::size_t colon = text.find_first_of(":/?#");
    if (colon != std::string_view::npos && text[colon] == ':' && colon > 0) {
        parts.scheme = text.substr(0, colon);
        i = colon + 1;
    }
    if (text.substr(i, 2) == "//") {
        std::size_t end = text.find_first_of("/?#", i + 2);
        if (end == std::string_view::npos) end = text.size();
        parts.authority = text.substr(i + 2, end - i - 2);
        parts.hasAuthority = true;
        i = end;
    }
    std::size_t end = text.find_first_of("?#", i);
    if (end == std::string_view::npos) end = text.size();
    parts.path = text.substr(i, end - i);
    i = end;
    if (i < text.size() && text[i] == '?') {
        end = text.find('#', i);
        if (end == std::string_view::npos) end = text.size();
        parts.query = text.substr(i + 1, end - i - 1);
        parts.hasQuery = true;
        i = end;
    }
    if (i < text.size() && text[i] == '#') {
        parts.fragment = text.substr(i + 1);
        parts.hasFragment = true;
    }
    return parts;
}

/// The "[...]" IP literal of an authority, or "" when its host is none.
std::string_view ipLiteral(std::string_view authority) {
    // User info is dropped up to the last "@", so a "[" inside it is not taken for a literal.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (authority.empty() || authority.front() != '[') return {};
    auto close = authority.find(']');
    return close == std::string_view::npos ? std::string_view() : authority.substr(0, close + 1);
}

/// uriparser writes an IPv6 literal back in full ("[::1]" becomes
/// "[0000:0000:0000:0000:0000:0000:0000:0001]"); a resolved reference keeps the
/// literal as it was written in the URL its authority came from.
std::string withLiteralAsWritten(std::string resolved, std::string_view authoritySource) {
    Parts source = split(authoritySource);
    std::string_view written = ipLiteral(source.authority);
    if (!source.hasAuthority || written.empty()) return resolved;
    Parts result = split(resolved);
    std::string_view serialised = ipLiteral(result.authority);
    if (serialised.empty() || serialised == written) return resolved;
    // The literal is a view into resolved, so its offset must be taken before replace changes the
    // string.
    auto offset = static_cast<std::size_t>(serialised.data() - resolved.data());
    std::string kept(written);
    resolved.replace(offset, serialised.size(), kept);
    return resolved;
}

bool isValidReference(const std::string& text) {
    UriUriA uri;
    const char* errorPosition = nullptr;
    if (uriParseSingleUriExA(&uri, text.data(), text.data() + text.size(), &errorPosition) != URI_SUCCESS)
        return false;
    uriFreeUriMembersA(&uri);
    return true;
}

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    // The empty text is rejected before uriparser sees it.
    if (text.empty()) return std::nullopt;
    // owned must outlive every view that split makes into it. It is moved into text_ only at the
    // end, after all parts have been copied out.
    std::string owned(text);
    if (!isValidReference(owned)) return std::nullopt;
    Parts parts = split(owned);
    URL url;
    url.scheme_ = std::string(parts.scheme);
    url.path_ = std::string(parts.path);
    if (parts.hasQuery) url.query_ = std::string(parts.query);
    if (parts.hasFragment) url.fragment_ = std::string(parts.fragment);
    if (parts.hasAuthority) {
        std::string_view authority = parts.authority;
        if (auto at = authority.rfind('@'); at != std::string_view::npos) {
            url.userInfo_ = std::string(authority.substr(0, at));
            authority.remove_prefix(at + 1);
        }
        std::string_view host = authority, port;
        bool hasPort = false;
        // A bracketed host is an IP literal. Its brackets are dropped, and a port counts only
        // after a colon right behind "]": "[::1]:8080" gives host "::1" and port 8080.
        if (!authority.empty() && authority.front() == '[') {
            auto close = authority.find(']');
            host = authority.substr(1, close - 1);
            if (close + 1 < authority.size() && authority[close + 1] == ':') {
                port = authority.substr(close + 2);
                hasPort = true;
            }
        } else if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
            host = authority.substr(0, colon);
            port = authority.substr(colon + 1);
            hasPort = true;
        }
        url.host_ = std::string(host);
        if (hasPort && !port.empty()) {
            long value = 0;
            for (char c : port) {
                value = value * 10 + (c - '0');
                // The limit is checked after each digit, so a long run of digits stops early.
                // "65536" rejects the whole URL, while "65535" is kept.
                if (value > 65535) return std::nullopt;
            }
            url.port_ = static_cast<int>(value);
        }
    }
    url.text_ = std::move(owned);
    return url;
}

std::string percentEncodeFetchedText(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Bytes up to the space and from DEL upward are encoded, which covers controls and each
        // byte of a multi-byte UTF-8 character: "é" becomes "%C3%A9". "%" itself is not encoded,
        // so escapes already in the text survive.
        bool encode = c <= 0x20 || c >= 0x7F;
        switch (c) {
        case '<': case '>': case '"': case '^': case '`': case '{': case '|': case '}': case '\\':
            encode = true;
        }
        if (encode) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string percentEncodeQueryComponent(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // Only unreserved characters and ":/?@" pass unchanged. Everything else is encoded,
        // including "&", "=", "+" and "%", so that decoding gives back the original: "a b&c"
        // becomes "a%20b%26c".
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '-' || c == '.' || c == '_' || c == '~' || c == ':' || c == '/' || c == '?' ||
                          c == '@';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

namespace {

int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool appendPercentDecoded(std::string& out, std::string_view text) {
    out.reserve(out.size() + text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // The "%" at i needs hex digits at i+1 and i+2, so a "%4" at the end fails. On failure out
        // keeps what was decoded so far, and decodeQueryItems then drops its whole result.
        if (i + 2 >= text.size()) return false;
        const int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
        if (high < 0 || low < 0) return false;
        // The decoded byte goes in as it is, with no UTF-8 check: "%41" adds "A".
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

}  // namespace

std::optional<std::vector<URLQueryItem>> decodeQueryItems(std::string_view query) {
    std::vector<URLQueryItem> items;
    // An empty query gives no items, rather than one item with an empty name.
    if (query.empty()) return items;
    std::size_t start = 0;
    while (true) {
        // find returns npos when no "&" is left, and npos is larger than the size, so min makes
        // end the end of the query.
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view item = query.substr(start, end - start);
        URLQueryItem decoded;
        // Only the first "=" splits: "a=b=c" gives name "a" and value "b=c". Without an "=",
        // substr takes the whole item as the name.
        const std::size_t equals = item.find('=');
        if (!appendPercentDecoded(decoded.name, item.substr(0, equals))) return std::nullopt;
        if (equals != std::string_view::npos) {
            // emplace makes the value present even when nothing follows "=", so "a=" yields an
            // empty value rather than an absent one.
            decoded.value.emplace();
            if (!appendPercentDecoded(*decoded.value, item.substr(equals + 1))) return std::nullopt;
        }
        items.push_back(std::move(decoded));
        if (end == query.size()) break;
        // For example, "a=1&b" yields {a, "1"} and then {b, absent}.
        start = end + 1;
    }
    return items;
}

std::optional<URL> URL::parseFetched(std::string_view text) { return parse(percentEncodeFetchedText(text)); }

std::string comparableHost(std::string_view host) {
    std::string_view bare = host;
    // Brackets are dropped first, so "[::1]" and "::1" reach the same test.
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    // A colon marks a possible IPv6 literal. inet_pton needs a null-terminated copy, and inet_ntop
    // writes the shortest form, so "0:0:0:0:0:0:0:1" becomes "::1". Text that is not a valid IPv6
    // address falls through to lower-casing.
    if (bare.find(':') != std::string_view::npos) {
        in6_addr address{};
        std::string literal(bare);
        char shortest[INET6_ADDRSTRLEN];
        if (::inet_pton(AF_INET6, literal.c_str(), &address) == 1 &&
            ::inet_ntop(AF_INET6, &address, shortest, sizeof shortest) != nullptr)
            return shortest;
    }
    return text::lowercase(bare);
}

std::optional<URL> URL::resolve(const URL& reference) const {
    UriUriA base, relative, result;
    const char* errorPosition = nullptr;
    // Both texts are parsed again, since a URL keeps only its text and the split parts. base is
    // freed when the reference fails to parse.
    if (uriParseSingleUriExA(&base, text_.data(), text_.data() + text_.size(), &errorPosition) != URI_SUCCESS)
        return std::nullopt;
    if (uriParseSingleUriExA(&relative, reference.text_.data(), reference.text_.data() + reference.text_.size(),
                             &errorPosition) != URI_SUCCESS) {
        uriFreeUriMembersA(&base);
        return std::nullopt;
    }
    std::optional<URL> resolved;
    if (uriAddBaseUriExA(&result, &relative, &base, URI_RESOLVE_STRICTLY) == URI_SUCCESS) {
        int length = 0;
        if (uriToStringCharsRequiredA(&result, &length) == URI_SUCCESS) {
            // The length is asked for first. The buffer gets one extra char for the terminating
            // null that uriToStringA writes, and resize then cuts it off.
            std::string buffer(static_cast<std::size_t>(length) + 1, '\0');
            if (uriToStringA(buffer.data(), &result, length + 1, nullptr) == URI_SUCCESS) {
                buffer.resize(static_cast<std::size_t>(length));
                // The result's authority comes from the reference when the reference has one and
                // from the base otherwise, so the written literal is looked up in that text.
                const std::string& authoritySource = split(reference.text_).hasAuthority ? reference.text_ : text_;
                resolved = parse(withLiteralAsWritten(std::move(buffer), authoritySource));
            }
        }
        uriFreeUriMembersA(&result);
    }
    uriFreeUriMembersA(&relative);
    uriFreeUriMembersA(&base);
    return resolved;
}

std::optional<URL> URL::resolve(std::string_view reference) const {
    auto parsed = parse(reference);
    if (!parsed) {
        if (!reference.empty()) return std::nullopt;
        // The empty reference resolves to the base without its fragment.
        parsed = URL();
    }
    if (reference.empty()) {
        std::string text = text_;
        if (auto hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        return parse(text);
    }
    return resolve(*parsed);
}

std::optional<URL> URL::appendingPath(std::string_view path) const {
    // The query and the fragment are the text's tail, each behind its delimiter.
    std::size_t tail = 0;
    if (query_) tail += query_->size() + 1;
    if (fragment_) tail += fragment_->size() + 1;
    const std::size_t pathEnd = text_.size() - tail;
    std::string text;
    text.reserve(text_.size() + path.size() + 1);
    text.append(text_, 0, pathEnd);
    if (path_.empty() || path_.back() != '/') text.push_back('/');
    text.append(path);
    text.append(text_, pathEnd, std::string::npos);
    // The result is read strictly, so a path holding characters a URI cannot hold makes the result
    // nullopt.
    return parse(text);
}

}  // namespace karvel
