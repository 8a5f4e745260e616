#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mihon-migration/MangaThemesiaCompatibility.h"
#include "mihon-migration/MangaThemesiaGeneratedDraft.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"

namespace karvel {

/// One group of a MangaThemesia corpus: its generated draft, or why there is none.
struct MangaThemesiaDraftEntry {
    std::string id;
    /// The profile's verdict; absent when profiling failed.
    std::optional<MangaThemesiaCompatibility> compatibility;
    std::optional<MangaThemesiaGeneratedDraft> generated;
    /// Why no draft was made; absent when one was.
    std::optional<std::string> diagnostic;

    bool operator==(const MangaThemesiaDraftEntry&) const = default;

    static MangaThemesiaDraftEntry fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

/// The baseline drafts of a corpus of MangaThemesia extensions.
struct MangaThemesiaDraftReport {
    /// The caller's revision text, unchanged.
    std::optional<std::string> revision;
    /// One per group, in the order of the groups sorted by id.
    std::vector<MangaThemesiaDraftEntry> entries;
    std::int64_t baselineCandidates = 0;
    std::int64_t generatedDrafts = 0;
    /// Baseline candidates without a draft, whatever stopped it.
    std::int64_t failedGeneration = 0;

    bool operator==(const MangaThemesiaDraftReport&) const = default;

    static MangaThemesiaDraftReport fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
