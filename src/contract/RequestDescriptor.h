#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contract/HTTPMethod.h"
#include "contract/RedirectPolicy.h"
#include "contract/RequestKind.h"
#include "contract/RequestQueryItem.h"
#include "contract/RetryPolicy.h"
#include "contract/SourceCachePolicy.h"
#include "platform/Crypto.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel {

class JSONField;

/// A request a source wants sent; the network service checks it against the
/// request policy before anything goes out. Nothing here checks the contents.
struct RequestDescriptor {
    using QueryMap = std::map<std::string, std::string>;

    URL url;
    HTTPMethod method;
    std::vector<RequestQueryItem> queryItems;
    std::map<std::string, std::string> headers;
    std::optional<Bytes> body;
    double timeout;
    RedirectPolicy redirectPolicy;
    RetryPolicy retryPolicy;
    SourceCachePolicy cachePolicy;
    RequestKind kind;
    std::optional<std::string> sessionID;

    /// Stores every field as given; query items keep their order and may repeat names.
    RequestDescriptor(URL url, HTTPMethod method, std::vector<RequestQueryItem> queryItems,
                      std::map<std::string, std::string> headers, std::optional<Bytes> body,
                      double timeout, RedirectPolicy redirectPolicy, RetryPolicy retryPolicy,
                      SourceCachePolicy cachePolicy, RequestKind kind,
                      std::optional<std::string> sessionID);
    /// The same with the query given as a map: its items are sorted by name.
    RequestDescriptor(URL url, HTTPMethod method, const QueryMap& queryItems,
                      std::map<std::string, std::string> headers, std::optional<Bytes> body,
                      double timeout, RedirectPolicy redirectPolicy, RetryPolicy retryPolicy,
                      SourceCachePolicy cachePolicy, RequestKind kind,
                      std::optional<std::string> sessionID);

    static constexpr double defaultTimeout = 30;

    /// What a request that names only its address gets: GET, nothing else sent,
    /// 30 seconds, same-host redirects, the standard retry policy, the platform's
    /// cache policy, without a session.
    static RequestDescriptor withDefaults(URL url, RequestKind kind);

    /// A query map as items sorted by name, ordered by the code points of the
    /// names' composed forms.
    static std::vector<RequestQueryItem> sortedQueryItems(const QueryMap& map);

    bool operator==(const RequestDescriptor& other) const;

    /// Missing keys (and null, except for "queryItems") take the defaults above;
    /// "queryItems" may also be an object of names to values.
    static RequestDescriptor fromJSON(const JSONField& field);
    /// Every key; "body" and "sessionID" only when present; query items as a list.
    JSONValue toJSON() const;
};

}  // namespace karvel
