/*
 * Produces the exact bytes a package signature covers: a fixed tag, then the manifest fields in a
 * set order, each written as one transcript line. Lists of text and of enum names are sorted and
 * comma-joined first, so signer and verifier get the same bytes in whatever order the lists
 * arrive.
 */
#include "packaging/SourcePackageTranscript.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "packaging/TranscriptLine.h"
#include "platform/Text.h"

namespace karvel {

namespace {

// Takes the vector by value so that it sorts its own copy; for example {"fr", "en"} becomes
// "en,fr", and an empty list gives an empty line.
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

// Converts enum values to their raw names before sorting, so the order follows the names' text and
// not the order in which the enum declares its values.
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
    appendTranscriptLine(out, "source-package-v1");
    appendTranscriptLine(out, std::to_string(manifest.manifestVersion));
    appendTranscriptLine(out, manifest.id);
    appendTranscriptLine(out, manifest.name);
    appendTranscriptLine(out, manifest.developer);
    appendTranscriptLine(out, manifest.version.description());
    appendTranscriptLine(out, manifest.apiVersion.description());
    appendTranscriptLine(out, manifest.minAppVersion.description());
    appendTranscriptLine(out, sortedJoined(manifest.languages));
    appendTranscriptLine(out, rawValue(manifest.content.rating));
    // An absent optional field becomes an empty line, so every field keeps a fixed position in the
    // sequence of lines.
    appendTranscriptLine(out, manifest.content.minimumAge ? std::to_string(*manifest.content.minimumAge) : "");
    appendTranscriptLine(out, manifest.content.containsAdultContent ? "true" : "false");
    appendTranscriptLine(out, sortedJoined(manifest.allowedDomains));
    appendTranscriptLine(out, sortedNames<SourceCapability>(manifest.capabilities));
    appendTranscriptLine(out, rawValue(manifest.implementation));
    appendTranscriptLine(out, manifest.homepageURL.text());
    appendTranscriptLine(out, manifest.sourceURL.text());
    appendTranscriptLine(out, manifest.universalLink ? manifest.universalLink->text() : "");
    appendTranscriptLine(out, text::lowercase(manifest.integrityHash));
    appendTranscriptLine(out, manifest.iconHash ? text::lowercase(*manifest.iconHash) : "");
    appendTranscriptLine(out, manifest.filtersHash ? text::lowercase(*manifest.filtersHash) : "");
    appendTranscriptLine(out, manifest.signingIdentity.keyID);
    appendTranscriptLine(out, manifest.signingIdentity.algorithm);
    // This line is written only when there are descriptors, and its "descriptors:" prefix marks
    // it; a manifest without descriptors ends at the algorithm line.
    if (!manifest.content.descriptors.empty()) {
        appendTranscriptLine(out, "descriptors:" +
                            sortedNames<ContentDescriptor>(manifest.content.descriptors));
    }
    return out;
}

}  // namespace karvel
