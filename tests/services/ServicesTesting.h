/*
 * Helpers shared by the service tests. `failure` turns an action into the description of the
 * `Error` it throws, or "" when it returns, so expectations compare plain strings. `manifestFor`
 * builds a manifest from an ID, capabilities and allowed domains. `isUpperCaseUUID` checks the
 * shape of credential handles.
 */
#pragma once

#include <string>
#include <vector>

#include "contract/SourceError.h"
#include "contract/SourceManifest.h"
#include "platform/Error.h"

namespace karvel::testing {

/// The description of the error `action` throws, or "" when it returns.
template <class F>
std::string failure(F&& action) {
    // Only `Error` and its subclasses are caught; any other exception leaves the test.
    try {
        action();
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

inline SourceManifest manifestFor(std::string id, std::set<SourceCapability> capabilities,
                                  std::vector<std::string> allowedDomains = {"example.com"}) {
    SourceManifest manifest;
    manifest.id = std::move(id);
    manifest.capabilities = std::move(capabilities);
    // The default domain, example.com, is the host of the image URLs used in the pipeline tests.
    manifest.allowedDomains = std::move(allowedDomains);
    return manifest;
}

/// Whether `text` has the 8-4-4-4-12 shape of an upper-case UUID.
inline bool isUpperCaseUUID(const std::string& text) {
    if (text.size() != 36) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Dashes at 8, 13, 18 and 23 split the 36 characters into groups of 8-4-4-4-12.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char c = text[i];
        // Lower-case hex digits fail, so "a" anywhere outside a dash position rejects the text.
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

}  // namespace karvel::testing
