#include "packaging/SourcePackageTranscript.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"

namespace karvel {

namespace {

void appendLine(Bytes& out, std::string_view value) {
    if (!out.empty()) out += '\n';
    out += std::to_string(value.size());
    out += ':';
    out += value;
}

std::string sortedJoined(std::vector<std::string> values) {
    // Byte order equals Unicode scalar order for UTF-8 text.
    std::sort(values.begin(), values.end());
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) joined += ',';
        joined += values[i];
    }
    return joined;
}

template <class Enum, class Collection>
std::string sortedNames(const Collection& values) {
    std::vector<std::string> names;
    names.reserve(values.size());
    for (Enum value : values) names.emplace_back(rawValue(value));
    return sortedJoined(std::move(names));
}

}  // namespace

Bytes SourcePackageTranscript::data(const SourceManifest& manifest) {
    Bytes out;
    out.reserve(512);
    appendLine(out, "source-package-v1");
    appendLine(out, std::to_string(manifest.manifestVersion));
    appendLine(out, manifest.id);
    appendLine(out, manifest.name);
    appendLine(out, manifest.developer);
    appendLine(out, manifest.version.description());
    appendLine(out, manifest.apiVersion.description());
    appendLine(out, manifest.minAppVersion.description());
    appendLine(out, sortedJoined(manifest.languages));
    appendLine(out, rawValue(manifest.content.rating));
    appendLine(out, manifest.content.minimumAge ? std::to_string(*manifest.content.minimumAge) : "");
    appendLine(out, manifest.content.containsAdultContent ? "true" : "false");
    appendLine(out, sortedJoined(manifest.allowedDomains));
    appendLine(out, sortedNames<SourceCapability>(manifest.capabilities));
    appendLine(out, rawValue(manifest.implementation));
    appendLine(out, manifest.homepageURL.text());
    appendLine(out, manifest.sourceURL.text());
    appendLine(out, manifest.universalLink ? manifest.universalLink->text() : "");
    appendLine(out, text::lowercase(manifest.integrityHash));
    appendLine(out, manifest.iconHash ? text::lowercase(*manifest.iconHash) : "");
    appendLine(out, manifest.filtersHash ? text::lowercase(*manifest.filtersHash) : "");
    appendLine(out, manifest.signingIdentity.keyID);
    appendLine(out, manifest.signingIdentity.algorithm);
    if (!manifest.content.descriptors.empty()) {
        appendLine(out, "descriptors:" +
                            sortedNames<ContentDescriptor>(manifest.content.descriptors));
    }
    return out;
}

}  // namespace karvel
