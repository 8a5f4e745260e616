#pragma once

#include <string_view>

#include "packaging/ArchivedSourcePackageLoader.h"
#include "packaging/SourcePackage.h"

namespace karvel::cli {

/// The largest definition a package may carry to be admitted.
inline constexpr std::int64_t admittedDefinitionBytes = 8'388'608;

/// The loader of package files, with the limits of the package commands.
ArchivedSourcePackageLoader packageFileLoader();

/// Proves that `package` would run in the app: verified with `publicKey` trusted
/// under the key id the package names, then admitted and built as a source with
/// a network that refuses every request. Throws the first failure.
void checkPackageAdmission(const SourcePackage& package, std::string_view publicKey);

}  // namespace karvel::cli
