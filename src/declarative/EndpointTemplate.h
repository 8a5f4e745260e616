#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "contract/HTTPMethod.h"
#include "contract/RequestDescriptor.h"
#include "platform/JSONValue.h"

namespace karvel {

class JSONField;

/// One ordered query parameter of an endpoint; `value` is a template.
struct QueryItemTemplate {
    std::string name;
    std::string value;

    bool operator==(const QueryItemTemplate&) const = default;
    static QueryItemTemplate fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

/// A request written as a template: placeholders in braces ("{query}") are filled
/// from named values when the request is made. Decoding fills five defaults
/// (url "", GET, empty query and headers, 30 seconds), which are always written.
struct EndpointTemplate {
    std::string url;
    std::optional<std::string> urlValue;
    HTTPMethod method = HTTPMethod::get;
    std::map<std::string, std::string> query;
    std::optional<std::vector<QueryItemTemplate>> queryItems;
    std::map<std::string, std::string> headers;
    std::optional<std::string> body;
    std::optional<std::map<std::string, std::string>> form;
    std::optional<std::string> baseURLValue;
    double timeout = 30;
    std::optional<std::string> urlValueSuffix;

    bool operator==(const EndpointTemplate&) const = default;

    /// The request this template describes, its placeholders filled from `values`.
    /// Every descriptor follows same-host redirects, makes one attempt and is of
    /// kind data. Throws SourceError::parseFailed with a fixed text.
    RequestDescriptor request(const std::map<std::string, std::string>& values,
                              const std::optional<std::string>& sessionID) const;

    static EndpointTemplate fromJSON(const JSONField& field);
    JSONValue toJSON() const;
};

}  // namespace karvel
