/*
 * Builds and parses the app's custom-scheme links and their link-safe Base64 payloads.
 * makeOrvaneLink writes the scheme, host, path and percent-encoded query items, and refuses text
 * longer than the kind's byte limit. readOrvaneLink checks a link against the same kind and
 * returns the requested values in order. The payload helpers wrap the platform Base64 functions,
 * translating the alphabet and the padding.
 */
#include "distribution/OrvaneLink.h"

#include "distribution/OrvaneURLScheme.h"
#include "platform/Text.h"

namespace karvel {

std::optional<URL> makeOrvaneLink(const OrvaneLinkKind& kind,
                                  std::span<const std::pair<std::string_view, std::string_view>> items) {
    std::string text;
    // An estimate made before percent-encoding, which can still make the text longer: scheme,
    // "://", host, path, "?", and for each item its name, value, "=" and separator.
    text.reserve(OrvaneURLScheme::enrollment.size() + 3 + kind.host.size() + kind.path.size() + 1 +
                 [&] {
                     std::size_t size = 0;
                     for (const auto& [name, value] : items) size += name.size() + value.size() + 2;
                     return size;
                 }());
    text += OrvaneURLScheme::enrollment;
    text += "://";
    text += kind.host;
    text += kind.path;
    // The first item follows "?" and every later one "&"; with no items, no "?" is written at all.
    char separator = '?';
    for (const auto& [name, value] : items) {
        text += separator;
        text += percentEncodeQueryComponent(name);
        text += '=';
        text += percentEncodeQueryComponent(value);
        separator = '&';
    }
    // The limit is tested on the finished, encoded text, so a link of exactly maximumBytes is
    // still returned.
    if (text.size() > kind.maximumBytes) return std::nullopt;
    return URL::parse(text);
}

std::optional<std::vector<std::string>> readOrvaneLink(const URL& link, const OrvaneLinkKind& kind,
                                                       std::span<const std::string_view> names) {
    // Tested on the whole text first, so an overlong link is refused before its query is decoded.
    if (link.text().size() > kind.maximumBytes) return std::nullopt;
    if (!text::equalsIgnoringASCIICase(link.scheme(), OrvaneURLScheme::enrollment)) return std::nullopt;
    // A missing or empty host fails; the host is lower-cased before the comparison, so only a
    // lower-case kind.host can ever match.
    if (!link.host() || link.host()->empty() || text::lowercase(*link.host()) != kind.host) return std::nullopt;
    if (link.path() != kind.path) return std::nullopt;
    if (link.userInfo() || link.fragment() || !link.query()) return std::nullopt;
    auto items = decodeQueryItems(*link.query());
    // The item count must equal the name count, so any extra or unknown item refuses the link.
    if (!items || items->size() != names.size()) return std::nullopt;

    std::vector<std::string> values;
    values.reserve(names.size());
    for (std::string_view name : names) {
        const URLQueryItem* found = nullptr;
        for (const auto& item : *items) {
            if (item.name != name) continue;
            // A name given twice leaves another name out, but say so plainly.
            if (found) return std::nullopt;
            found = &item;
        }
        // An item that has a name but no value is refused just like a missing one.
        if (!found || !found->value) return std::nullopt;
        values.push_back(*found->value);
    }
    return values;
}

std::string encodeLinkPayload(std::string_view bytes) { return base64URLEncode(bytes); }

std::optional<Bytes> decodeLinkPayload(std::string_view payload) {
    std::string standard(payload);
    for (char& c : standard) {
        if (c == '-') c = '+';
        else if (c == '_') c = '/';
    }
    while (standard.size() % 4 != 0) standard += '=';
    return base64Decode(standard);
}

}  // namespace karvel
