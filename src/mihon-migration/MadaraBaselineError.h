#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Which site fact the Madara baseline factory refused; described as its case name.
class MadaraBaselineError : public Error {
public:
    enum class Kind { invalidBaseURL, invalidLanguage, invalidName };

    explicit MadaraBaselineError(Kind kind) : kind_(kind) {}
    static MadaraBaselineError invalidBaseURL() { return MadaraBaselineError(Kind::invalidBaseURL); }
    static MadaraBaselineError invalidLanguage() { return MadaraBaselineError(Kind::invalidLanguage); }
    static MadaraBaselineError invalidName() { return MadaraBaselineError(Kind::invalidName); }

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const MadaraBaselineError& other) const noexcept { return kind_ == other.kind_; }

private:
    Kind kind_;
};

}  // namespace karvel
