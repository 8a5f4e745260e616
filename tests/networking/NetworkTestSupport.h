/*
 * Helpers shared by the networking tests build the front end's network policy, a one-domain source
 * manifest, parsed URLs and default request descriptors. thrownDescription turns what an action
 * throws into its description text, so a test can compare a refusal with a string made by
 * violation.
 */
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "contract/RequestDescriptor.h"
#include "contract/SourceError.h"
#include "contract/SourceManifest.h"
#include "networking/NetworkPolicy.h"
#include "networking/PolicyGate.h"
#include "platform/Date.h"

namespace karvel::testing {

/// The limits the command front end uses for every live command.
inline NetworkPolicy frontEndPolicy(std::int64_t requestsPerWindow = 60) {
    // The gate tests pin these limits: a body of at most 1,048,576 bytes, a response of at most
    // 20,971,520, a final URL of 8192 bytes and 64 query items. Names may be 256 bytes and values
    // 4096, and timeouts run from 1 to 60 seconds. The list holds the header names a source may
    // set, matched without regard to case.
    return NetworkPolicy(1'048'576, 20'971'520, 8192, 64, 256, 4096, 1.0, 60.0, requestsPerWindow, 360, 60.0,
                         {"accept", "accept-language", "content-type", "referer", "if-none-match",
                          "if-modified-since", "x-requested-with", "origin"});
}

inline SourceManifest networkManifest(std::vector<std::string> domains = {"example.com"},
                                      std::set<SourceCapability> capabilities = {SourceCapability::network},
                                      std::string id = "en.example") {
    SourceManifest manifest;
    manifest.id = std::move(id);
    manifest.allowedDomains = std::move(domains);
    manifest.capabilities = std::move(capabilities);
    return manifest;
}

inline URL url(std::string_view text) {
    auto parsed = URL::parse(text);
    // Throwing turns a mistyped test address into a clear failure instead of a dereference of an
    // empty optional.
    if (!parsed) throw std::runtime_error("test URL does not parse: " + std::string(text));
    return *parsed;
}

/// GET with the standard defaults.
inline RequestDescriptor descriptor(std::string_view address, RequestKind kind = RequestKind::data) {
    return RequestDescriptor::withDefaults(url(address), kind);
}

/// The description of what `action` throws, or "" when it throws nothing.
template <class F>
std::string thrownDescription(F&& action) {
    // Only Error is caught, so any other exception escapes and fails the calling test.
    try {
        action();
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

inline std::string violation(std::string_view rendered) {
    return "policyViolation(SourceAPI.PolicyViolation." + std::string(rendered) + ")";
}

}  // namespace karvel::testing
