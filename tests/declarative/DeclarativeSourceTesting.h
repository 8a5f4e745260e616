#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/SourceError.h"
#include "declarative/DeclarativeMangaSource.h"
#include "platform/JSONDecoding.h"
#include "platform/JSONReader.h"
#include "platform/JSONValue.h"
#include "platform/JSONWriter.h"

namespace karvel::testing {

/// What the fake network answers for one request.
struct FakeAnswer {
    std::string body;
    /// The URL reached after redirects; the requested URL when absent.
    std::optional<std::string> finalURL;
    /// Thrown instead of answering.
    std::optional<SourceError> error;
};

/// The request's URL as the fake network matches it: the address, then "?" and
/// the query items unescaped as name=value joined by "&", when there are any.
inline std::string requestKey(const RequestDescriptor& request) {
    std::string key = request.url.text();
    for (std::size_t i = 0; i < request.queryItems.size(); ++i) {
        key += i == 0 ? "?" : "&";
        key += request.queryItems[i].name + "=" + request.queryItems[i].value;
    }
    return key;
}

/// A network that answers from a table of request keys, or from a function,
/// and records every descriptor it was given. An unknown key is a 404.
class FakeSourceNetwork final : public SourceNetworkServing {
public:
    std::map<std::string, FakeAnswer> answers;
    std::function<FakeAnswer(const RequestDescriptor&)> answering;
    std::vector<RequestDescriptor> requests;

    void answer(std::string key, std::string body, std::optional<std::string> finalURL = std::nullopt) {
        answers[std::move(key)] = FakeAnswer{std::move(body), std::move(finalURL), std::nullopt};
    }
    void fail(std::string key, SourceError error) {
        answers[std::move(key)] = FakeAnswer{{}, std::nullopt, std::move(error)};
    }

    NetworkResponse execute(const RequestDescriptor& descriptor, const SourceManifest&,
                            const CancellationToken& = CancellationToken()) override {
        requests.push_back(descriptor);
        FakeAnswer found;
        if (answering) {
            found = answering(descriptor);
        } else {
            auto entry = answers.find(requestKey(descriptor));
            if (entry == answers.end()) throw SourceError::contentUnavailable();
            found = entry->second;
        }
        if (found.error) throw *found.error;
        NetworkResponse response;
        response.statusCode = 200;
        response.body = std::move(found.body);
        response.finalURL = found.finalURL ? *URL::parse(*found.finalURL) : descriptor.url;
        return response;
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> result;
        for (const auto& request : requests) result.push_back(requestKey(request));
        return result;
    }
    /// The query item `name` of request `index`, or nothing.
    std::optional<std::string> queryValue(std::size_t index, std::string_view name) const {
        for (const auto& item : requests.at(index).queryItems)
            if (item.name == name) return item.value;
        return std::nullopt;
    }
};

/// A provider with fixed values and session, or a fixed failure; counts its calls.
class FakeContextProvider final : public DeclarativeContextProviding {
public:
    DeclarativeExecutionContext fixed;
    std::optional<SourceError> error;
    int calls = 0;

    DeclarativeExecutionContext context(const SourceManifest&) override {
        ++calls;
        if (error) throw *error;
        return fixed;
    }
};

inline SourceManifest testManifest(std::string_view homepage = "https://example.com/home?x=1#top") {
    auto value = readJSON(R"({
      "manifestVersion": 1, "id": "en.example", "name": "Example", "developer": "Example Developer",
      "version": "1.0.0", "apiVersion": "1.1.0", "minAppVersion": "1.0.0", "languages": ["en"],
      "content": {"rating": "everyone", "containsAdultContent": false},
      "allowedDomains": ["example.com"], "capabilities": ["network"], "implementation": "declarative",
      "homepageURL": "https://example.com", "sourceURL": "https://example.com/source",
      "integrityHash": "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef",
      "signingIdentity": {"keyID": "dev-key", "algorithm": "Ed25519", "signature": "c2lnbmF0dXJl"}
    })");
    value.set("homepageURL", JSONValue(homepage));
    return SourceManifest::fromJSON(JSONField(value));
}

/// A definition of schema 6 over JSON answers: search "https://example.com/search"
/// with records "items", details "https://example.com/manga/{id}", chapters
/// "https://example.com/chapters/{mangaID}" with records "chapters", pages
/// "https://example.com/pages/{chapterID}" with records "pages".
inline JSONValue baseDefinition() {
    return readJSON(R"({
      "schemaVersion": 6,
      "search": {"endpoint": {"url": "https://example.com/search", "query": {"q": "{query}"}}, "format": "json",
                 "records": "items", "manga": {"id": {"path": "id"}, "title": {"path": "title"}}},
      "manga": {"endpoint": {"url": "https://example.com/manga/{id}"}, "format": "json",
                "manga": {"id": {"path": "id"}, "title": {"path": "title"}}},
      "chapters": {"endpoint": {"url": "https://example.com/chapters/{mangaID}"}, "format": "json",
                   "records": "chapters", "chapter": {"id": {"path": "id"}, "language": {"constant": "en"}}},
      "pages": {"endpoint": {"url": "https://example.com/pages/{chapterID}"}, "format": "json",
                "records": "pages", "page": {"imageURL": {"path": "url"}}}
    })");
}

/// Sets the member at a dotted path ("search.pageSize"), creating objects on the way.
inline void setPath(JSONValue& root, std::string_view path, JSONValue value) {
    const auto dot = path.find('.');
    const std::string key(path.substr(0, dot));
    if (dot == std::string_view::npos) {
        root.set(key, std::move(value));
        return;
    }
    const JSONValue* existing = root.find(key);
    JSONValue child = existing ? *existing : JSONValue::emptyObject();
    setPath(child, path.substr(dot + 1), std::move(value));
    root.set(key, std::move(child));
}

inline void setJSON(JSONValue& root, std::string_view path, std::string_view json) {
    setPath(root, path, readJSON(json));
}

inline DeclarativeSourceDefinition decodeDefinition(const JSONValue& value) {
    return DeclarativeSourceDefinition::fromJSON(JSONField(value));
}

/// A source over a definition, the fake network and a provider.
struct SourceUnderTest {
    std::shared_ptr<FakeSourceNetwork> network = std::make_shared<FakeSourceNetwork>();
    std::shared_ptr<FakeContextProvider> provider = std::make_shared<FakeContextProvider>();
    std::unique_ptr<DeclarativeMangaSource> source;

    explicit SourceUnderTest(const JSONValue& definition, SourceManifest manifest = testManifest()) {
        source = std::make_unique<DeclarativeMangaSource>(std::move(manifest), decodeDefinition(definition), network,
                                                          AppOwnedDocumentParser(DocumentParserLimits{}),
                                                          provider);
    }
    DeclarativeMangaSource* operator->() const { return source.get(); }
};

/// The description of whatever `Error` `f` throws, or "" when it throws none.
template <class F>
std::string errorOf(F&& f) {
    try {
        f();
    } catch (const Error& error) {
        return error.description();
    }
    return "";
}

}  // namespace karvel::testing
