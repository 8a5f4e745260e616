#pragma once

#include <string>

#include "mihon-migration/ThemeBaselineDrafting.h"
#include "platform/Error.h"

namespace karvel::mihon {

/// The case name of a site fact a theme factory refused: "invalidName", ….
std::string themeSiteFaultName(ThemeSiteFault fault);

/// Which site fact a theme's baseline factory refused; described as its case name.
/// `Theme` only keeps each theme's error a type of its own.
template <class Theme>
class ThemeSiteError : public Error {
public:
    using Kind = ThemeSiteFault;

    explicit ThemeSiteError(Kind kind) : kind_(kind) {}
    static ThemeSiteError invalidBaseURL() { return ThemeSiteError(Kind::invalidBaseURL); }
    static ThemeSiteError invalidLanguage() { return ThemeSiteError(Kind::invalidLanguage); }
    static ThemeSiteError invalidName() { return ThemeSiteError(Kind::invalidName); }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override { return themeSiteFaultName(kind_); }
    bool operator==(const ThemeSiteError& other) const noexcept { return kind_ == other.kind_; }

private:
    Kind kind_;
};

}  // namespace karvel::mihon
