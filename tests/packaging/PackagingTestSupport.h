/*
 * Shared fixtures for the packaging tests: url and fromHex turn literal text into the URL and
 * Bytes values the code under test takes. goldenManifest builds a complete, valid manifest that
 * other helpers copy and then change one field at a time. The PrintTo overload lets gtest show any
 * Error-derived value through its description when an expectation fails.
 */
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>

#include "contract/SourceManifest.h"
#include "packaging/SourcePackage.h"
#include "platform/Crypto.h"
#include "platform/Error.h"
#include "platform/URL.h"

namespace karvel {

/// Failed expectations show errors by their description.
template <class E>
    requires std::derived_from<E, Error>
void PrintTo(const E& error, std::ostream* out) {
    *out << error.description();
}

}  // namespace karvel

namespace karvel::testing {

// Throws instead of returning an empty value, so a mistyped fixture URL fails the test at once
// rather than failing later inside the code under test.
inline URL url(std::string_view text) {
    auto parsed = URL::parse(text);
    if (!parsed) throw std::runtime_error("bad test URL: " + std::string(text));
    return *parsed;
}

// Reads two hex digits per byte, so "0aff" gives the bytes 0x0a and 0xff. A trailing odd digit is
// ignored, and std::stoi throws on a pair that is not hex.
inline Bytes fromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    }
    return out;
}

/// The RFC 8032 test-1 seed.
inline Bytes rfcSeed() {
    return fromHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60");
}

/// The RFC 8032 test-2 seed.
inline Bytes rfcSeed2() {
    return fromHex("4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb");
}

/// A valid declarative manifest whose languages, domains, capabilities and
/// descriptors are deliberately out of order.
inline SourceManifest goldenManifest() {
    SourceManifest m;
    m.manifestVersion = 1;
    m.id = "dev.example.src";
    m.name = "Exämple";
    m.developer = "Dev";
    m.version = {1, 2, 3};
    m.apiVersion = {1, 1, 0};
    m.minAppVersion = {1, 0, 0};
    m.languages = {"fr", "en"};
    m.content.rating = ContentRating::teen;
    m.content.containsAdultContent = false;
    m.content.descriptors = {ContentDescriptor::violence, ContentDescriptor::horror};
    m.allowedDomains = {"example.com", "api.example.com"};
    m.capabilities = {SourceCapability::network, SourceCapability::cookies};
    m.implementation = SourceImplementation::declarative;
    m.homepageURL = url("https://example.com");
    m.sourceURL = url("https://example.com/src");
    m.integrityHash = "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a";
    m.signingIdentity = {"pub-1", "Ed25519", "unsigned"};
    return m;
}

}  // namespace karvel::testing
