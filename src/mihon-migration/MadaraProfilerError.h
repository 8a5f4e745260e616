#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// The Madara profiler found no class built on the theme; described as its case name.
class MadaraProfilerError : public Error {
public:
    static MadaraProfilerError noMadaraClass() { return MadaraProfilerError(); }

    std::string description() const override;
    bool operator==(const MadaraProfilerError&) const noexcept { return true; }

private:
    MadaraProfilerError() = default;
};

}  // namespace karvel
