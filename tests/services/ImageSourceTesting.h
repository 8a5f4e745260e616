#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "contract/MangaSource.h"
#include "contract/SourceError.h"
#include "declarative/DeclarativeSourceTesting.h"

namespace karvel::testing {

/// A source whose image operations are scripted: local bytes, the kind of its
/// image request, what processing makes of the body, and errors for each step.
/// Counts the calls of `processImage`.
class ImageSource final : public MangaSource {
public:
    SourceManifest sourceManifest = testManifest();
    std::optional<Bytes> local;
    std::optional<RequestKind> requestKind;  // absent: the default request
    /// What `processImage` returns; absent: its input.
    std::optional<Bytes> processed;
    std::optional<SourceError> localFailure, requestFailure, processingFailure;
    int processCalls = 0;

    void declareImageProcessing() { sourceManifest.capabilities.insert(SourceCapability::imageProcessing); }

    const SourceManifest& manifest() const override { return sourceManifest; }
    SearchPage search(const std::string&, const std::vector<SourceFilter>&, std::int64_t) override { return {}; }
    SourceManga manga(const std::string&) override { return {}; }
    std::vector<SourceChapter> chapters(const std::string&) override { return {}; }
    std::vector<SourcePage> pages(const std::string&) override { return {}; }

    std::optional<Bytes> localImageData(const SourcePage& page) override {
        if (localFailure) throw *localFailure;
        return local ? local : MangaSource::localImageData(page);
    }
    RequestDescriptor prepareImageRequest(const SourcePage& page, const PageContext& context) override {
        if (requestFailure) throw *requestFailure;
        RequestDescriptor request = MangaSource::prepareImageRequest(page, context);
        if (requestKind) request.kind = *requestKind;
        return request;
    }
    Bytes processImage(Bytes data, const PageContext& context) override {
        ++processCalls;
        if (processingFailure) throw *processingFailure;
        return processed ? *processed : MangaSource::processImage(std::move(data), context);
    }
};

inline SourcePage imagePage(const std::string& url = "https://example.com/i/1.jpg") {
    return SourcePage{0, *URL::parse(url), {}};
}

inline PageContext imageContext() { return PageContext{"en.example", "m1", "c1", 0}; }

}  // namespace karvel::testing
