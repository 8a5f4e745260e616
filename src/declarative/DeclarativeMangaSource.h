#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "contract/MangaSource.h"
#include "contract/NetworkResponse.h"
#include "declarative/DeclarativeExecutionContext.h"
#include "declarative/DeclarativeSourceDefinition.h"
#include "networking/SourceNetworkServing.h"
#include "parsing/AppOwnedDocumentParser.h"
#include "parsing/StructuredDocument.h"

namespace karvel {

/// The values and session of one operation run, after the context and the
/// preflight steps have added theirs.
struct DeclarativeOperationRun {
    OperationValues values;
    std::optional<std::string> sessionID;
};

/// A source that runs a declarative definition: every operation is a pipeline of
/// values, context, preflight, template, network call, parse, records and mapping.
/// It keeps no state between runs; copies share the network and the provider.
class DeclarativeMangaSource final : public MangaSource {
public:
    /// Validates the definition (4 requests per operation, 16 outputs per step)
    /// and throws its DeclarativeDefinitionError unchanged.
    DeclarativeMangaSource(SourceManifest manifest, DeclarativeSourceDefinition definition,
                           std::shared_ptr<SourceNetworkServing> network, AppOwnedDocumentParser parser,
                           std::shared_ptr<DeclarativeContextProviding> contextProvider);

    const SourceManifest& manifest() const override { return manifest_; }
    const DeclarativeSourceDefinition& definition() const noexcept { return definition_; }
    SourceNetworkServing& network() const noexcept { return *network_; }
    const AppOwnedDocumentParser& parser() const noexcept { return parser_; }
    DeclarativeContextProviding& contextProvider() const noexcept { return *contextProvider_; }

    SearchPage search(const std::string& query, const std::vector<SourceFilter>& filters,
                      std::int64_t page) override;
    SourceManga manga(const std::string& id) override;
    std::vector<SourceChapter> chapters(const std::string& mangaID) override;
    std::vector<SourcePage> pages(const std::string& chapterID) override;

    SearchPage latest(std::int64_t page) override;
    SearchPage updates(std::int64_t page) override;
    bool offersUpdates() const override;
    bool hidesPaidChapters() const override;
    std::vector<SourceCollection> collections() override;
    SearchPage collection(const std::string& id, std::int64_t page) override;
    std::vector<SourceFilterDefinition> availableFilters() override;
    RequestDescriptor prepareImageRequest(const SourcePage& page, const PageContext& context) override;

    /// The first steps every requesting operation shares: the context merged into
    /// `baseValues`, then the preflight steps run.
    DeclarativeOperationRun startRun(OperationValues baseValues,
                                     const std::optional<std::vector<RequestStepDefinition>>& preflight) const;
    /// The endpoint expanded with the run's values and session, sent for this source.
    NetworkResponse send(const EndpointTemplate& endpoint, const DeclarativeOperationRun& run) const;

    /// The response parsed in `format` against its final URL; with `htmlField`, the
    /// text of that field parsed again as HTML.
    StructuredDocument parseResponseDocument(const NetworkResponse& response, DocumentFormat format,
                                             const std::optional<std::string>& htmlField) const;

private:
    SourceManifest manifest_;
    DeclarativeSourceDefinition definition_;
    std::shared_ptr<SourceNetworkServing> network_;
    AppOwnedDocumentParser parser_;
    std::shared_ptr<DeclarativeContextProviding> contextProvider_;
};

}  // namespace karvel
