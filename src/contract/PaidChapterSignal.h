#pragma once

#include <string_view>

namespace karvel {

/// Tells from the record expression of a chapters operation whether a source
/// hides paid chapters: the expression names a paid-chapter marker.
struct PaidChapterSignal {
    PaidChapterSignal() = delete;

    /// True when the lower-cased text contains any of the markers, anywhere.
    static bool hidesPaidChapters(std::string_view chapterRecords);
};

}  // namespace karvel
