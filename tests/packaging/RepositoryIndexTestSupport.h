/*
 * Builds repository-index fixtures from goldenManifest. validEntry retargets the manifest's ID and
 * version, then copies its hash and a summary derived from it. indexOf wraps the entries with a
 * fixed generation time and the chosen schema version.
 */
#pragma once

#include "PackagingTestSupport.h"
#include "packaging/SourceRepositoryIndex.h"

namespace karvel::testing {

// The text must parse, because the result is dereferenced without a check.
inline Date date(std::string_view text) { return *parseISO8601(text); }

/// A schema-2 entry that passes every rule.
inline SourceRepositoryEntry validEntry(std::string sourceID = "dev.example.src",
                                        SemanticVersion version = {1, 0, 0}) {
    // The summary is built from this same manifest after its ID and version are set, so the
    // entry's summary agrees with its manifest.
    SourceManifest manifest = goldenManifest();
    manifest.id = sourceID;
    manifest.version = version;
    SourceRepositoryEntry entry;
    entry.sourceID = std::move(sourceID);
    entry.version = version;
    entry.packageURL = url("https://cdn.example.com/p.mangasource");
    entry.integrityHash = manifest.integrityHash;
    entry.signingKeyID = "pub-1";
    entry.signingPublicKey = Bytes(32, 'k');
    entry.publishedAt = date("2024-05-06T07:08:09Z");
    entry.summary = SourceRepositorySummary(manifest, std::nullopt, std::nullopt);
    return entry;
}

inline SourceRepositoryIndex indexOf(std::vector<SourceRepositoryEntry> entries, std::int64_t schema = 2) {
    SourceRepositoryIndex index;
    index.schemaVersion = schema;
    index.generatedAt = date("2024-05-06T07:08:09Z");
    index.entries = std::move(entries);
    return index;
}

}  // namespace karvel::testing
