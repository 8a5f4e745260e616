#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// The MangaThemesia profiler found no class built on the theme; described as its case name.
class MangaThemesiaProfilerError : public Error {
public:
    static MangaThemesiaProfilerError noMangaThemesiaClass() { return MangaThemesiaProfilerError(); }

    std::string description() const override;
    bool operator==(const MangaThemesiaProfilerError&) const noexcept { return true; }

private:
    MangaThemesiaProfilerError() = default;
};

}  // namespace karvel
