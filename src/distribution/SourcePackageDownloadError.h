#pragma once

#include <string>

#include "platform/Error.h"

namespace karvel {

/// Why an install link, a package download or its check failed.
class SourcePackageDownloadError : public Error {
public:
    enum class Kind { invalidURL, invalidPublisher, publisherDoesNotMatchPackage, invalidSignature, tooLarge, notAPackage };

    explicit SourcePackageDownloadError(Kind kind) : kind_(kind) {}

    Kind kind() const noexcept { return kind_; }
    std::string description() const override;
    bool operator==(const SourcePackageDownloadError&) const = default;

private:
    Kind kind_;
};

}  // namespace karvel
