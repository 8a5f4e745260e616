/*
 * Checks that a package file would be admitted by the app. `checkPackageAdmission` trusts only the
 * given public key under the package's own key id. It verifies with the app's manifest validator
 * and builds the source through the external source factory. Any step that fails throws out of the
 * call; the loader is returned with its default limits.
 */
#include "cli/PackageAdmission.h"

#include <memory>

#include "cli/ValidationOnlyNetwork.h"
#include "composition/ExternalSourceFactory.h"
#include "contract/AppConfiguration.h"
#include "contract/ManifestValidator.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "packaging/InMemoryTrustedSigningKeyStore.h"
#include "packaging/SourcePackageVerifier.h"

namespace karvel::cli {

ArchivedSourcePackageLoader packageFileLoader() {
    return ArchivedSourcePackageLoader();
}

void checkPackageAdmission(const SourcePackage& package, std::string_view publicKey) {
    // The store holds one key, under the key id the package itself names, so the package is
    // checked against `publicKey` alone.
    InMemoryTrustedSigningKeyStore keys(
        {TrustedSigningKey{package.manifest.signingIdentity.keyID, Bytes(publicKey)}});
    const SourcePackageVerifier verifier(appManifestValidator(), keys);
    // `admittedDefinitionBytes` (8 MiB) is the largest definition the factory accepts.
    const ExternalSourceFactory factory(verifier, std::make_shared<ValidationOnlyNetwork>(),
                                        admittedDefinitionBytes);
    // Built to prove it can be; nothing is asked of it.
    factory.makeSource(package, std::make_shared<EmptyDeclarativeContextProvider>());
}

}  // namespace karvel::cli
