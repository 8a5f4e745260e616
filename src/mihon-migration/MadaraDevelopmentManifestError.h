#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// A conversion draft lacks the base URL, the name or the language a development
/// manifest needs; described as its case name.
class MadaraDevelopmentManifestError : public Error {
public:
    static MadaraDevelopmentManifestError incompleteDraft() { return MadaraDevelopmentManifestError(); }

    std::string description() const override;
    bool operator==(const MadaraDevelopmentManifestError&) const noexcept { return true; }

private:
    MadaraDevelopmentManifestError() = default;
};

}  // namespace karvel
