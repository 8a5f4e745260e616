#include "cli/PackageAdmission.h"

#include <memory>

#include "cli/ValidationOnlyNetwork.h"
#include "composition/ExternalSourceFactory.h"
#include "contract/ManifestValidator.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageVerifier.h"

namespace karvel::cli {

ArchivedSourcePackageLoader packageFileLoader() {
    return ArchivedSourcePackageLoader(10'485'760, 262'144, 8'388'608, 262'144, 262'144, 100);
}

void checkPackageAdmission(const SourcePackage& package, std::string_view publicKey) {
    InMemoryTrustedSigningKeyStore keys(
        {TrustedSigningKey{package.manifest.signingIdentity.keyID, Bytes(publicKey)}});
    const SourcePackageVerifier verifier(
        ManifestValidator({1, 1}, SemanticVersion(1, 1, 0), SemanticVersion(1, 0, 0)), keys);
    const ExternalSourceFactory factory(verifier, std::make_shared<ValidationOnlyNetwork>(),
                                        admittedDefinitionBytes);
    // Built to prove it can be; nothing is asked of it.
    factory.makeSource(package, std::make_shared<EmptyDeclarativeContextProvider>());
}

}  // namespace karvel::cli
