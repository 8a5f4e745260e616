/*
 * Admits a source package through a fixed chain of checks and only then builds a declarative
 * source from it. makeSource runs the verifier, then the payload size limit, the implementation
 * kind, the required network capability and the capability allow-list, so a package is refused by
 * the first check it fails. Only after all of these is the payload decoded as JSON into a
 * definition. The definition is then handed to the declarative source's constructor, together with
 * the shared network and a parser bounded by fixed limits. Errors from decoding and construction
 * become an invalid-payload admission error, except definition errors thrown during construction,
 * which pass through.
 */
#include "composition/ExternalSourceFactory.h"

#include <cassert>

#include "composition/ExternalSourceAdmissionError.h"
#include "declarative/DeclarativeDefinitionError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "parsing/AppOwnedDocumentParser.h"
#include "platform/JSONDecoding.h"

namespace karvel {

namespace {

/// Declarative sources may use these and nothing else: the others would hand a
/// definition storage, image rewriting or a user's own server.
bool isAdmittedForDeclarativeSources(SourceCapability capability) {
    switch (capability) {
    case SourceCapability::network:
    case SourceCapability::cookies:
    case SourceCapability::preferences:
    case SourceCapability::authentication:
    case SourceCapability::webSession: return true;
    case SourceCapability::imageProcessing:
    case SourceCapability::limitedStorage:
    case SourceCapability::selfHostedServer: return false;
    }
    // Reached only for a value that matches none of the listed cases, so anything unknown is
    // refused.
    return false;
}

// Bounds for every document a built source parses: 8 MiB per document, 64 levels of JSON nesting
// and 100,000 JSON nodes.
constexpr DocumentParserLimits admittedSourceParserLimits{
    .maximumDocumentBytes = 8'388'608, .maximumJSONDepth = 64, .maximumJSONNodes = 100'000};

}  // namespace

ExternalSourceFactory::ExternalSourceFactory(SourcePackageVerifier verifier,
                                             std::shared_ptr<SourceNetworkServing> network,
                                             std::int64_t maximumDefinitionBytes)
    : verifier_(std::move(verifier)), network_(std::move(network)),
      maximumDefinitionBytes_(maximumDefinitionBytes) {
    // Both asserts vanish when NDEBUG is defined, so release builds do not enforce these
    // preconditions.
    assert(maximumDefinitionBytes > 0 && "a definition limit must be positive");
    assert(network_ != nullptr);
}

std::shared_ptr<MangaSource> ExternalSourceFactory::makeSource(
    const SourcePackage& package, std::shared_ptr<DeclarativeContextProviding> contextProvider) const {
    verifier_.verify(package);

    // The size check follows verification, so a package that fails both reports the verifier's
    // error.
    const auto payloadBytes = static_cast<std::int64_t>(package.payload.size());
    if (payloadBytes > maximumDefinitionBytes_) {
        throw ExternalSourceAdmissionError::payloadTooLarge(payloadBytes, maximumDefinitionBytes_);
    }
    const SourceManifest& manifest = package.manifest;
    if (manifest.implementation != SourceImplementation::declarative) {
        throw ExternalSourceAdmissionError::executableRuntimeNotPermitted(manifest.implementation);
    }
    if (!manifest.capabilities.contains(SourceCapability::network)) {
        throw ExternalSourceAdmissionError::missingNetworkCapability();
    }
    // The first refused capability by raw value, so the report does not hang on
    // the order the set keeps its members in.
    std::optional<SourceCapability> refused;
    for (SourceCapability capability : manifest.capabilities) {
        if (isAdmittedForDeclarativeSources(capability)) continue;
        if (!refused || rawValue(capability) < rawValue(*refused)) refused = capability;
    }
    if (refused) throw ExternalSourceAdmissionError::unsupportedDeclarativeCapability(*refused);

    DeclarativeSourceDefinition definition;
    try {
        // Every karvel Error thrown while decoding becomes invalidDeclarativePayload here; unlike
        // construction below, no error type is let through.
        definition = decodeJSON(package.payload, [](const JSONField& root) {
            return DeclarativeSourceDefinition::fromJSON(root);
        });
    } catch (const Error&) {
        throw ExternalSourceAdmissionError::invalidDeclarativePayload();
    }

    try {
        return std::make_shared<DeclarativeMangaSource>(manifest, std::move(definition), network_,
                                                        AppOwnedDocumentParser(admittedSourceParserLimits),
                                                        std::move(contextProvider));
    } catch (const DeclarativeDefinitionError&) {
        throw;
    } catch (const Error&) {
        throw ExternalSourceAdmissionError::invalidDeclarativePayload();
    }
}

}  // namespace karvel
