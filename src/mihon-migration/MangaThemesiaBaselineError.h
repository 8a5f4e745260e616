#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Which site fact the MangaThemesia baseline factory refused; described as its case name.
class MangaThemesiaBaselineError : public Error {
public:
    enum class Kind { invalidBaseURL, invalidLanguage, invalidName };

    explicit MangaThemesiaBaselineError(Kind kind) : kind_(kind) {}
    static MangaThemesiaBaselineError invalidBaseURL() { return MangaThemesiaBaselineError(Kind::invalidBaseURL); }
    static MangaThemesiaBaselineError invalidLanguage() { return MangaThemesiaBaselineError(Kind::invalidLanguage); }
    static MangaThemesiaBaselineError invalidName() { return MangaThemesiaBaselineError(Kind::invalidName); }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const MangaThemesiaBaselineError& other) const noexcept { return kind_ == other.kind_; }

private:
    Kind kind_;
};

}  // namespace karvel
