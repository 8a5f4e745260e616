#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/JSONDecoding.h"
#include "platform/JSONValue.h"
#include "platform/URL.h"

namespace karvel::cli {

/// The host of the public address a new project is given: publishing refuses it
/// until the author names the real hosting directory.
inline constexpr std::string_view publicationPlaceholderHost = "replace-me.invalid";

/// A project's publication settings, the file "orvane-publish.json" at the root
/// of the project. Every path in it is relative to the project directory.
struct PublicationConfiguration {
    /// The repository being published into.
    struct Repository {
        std::string id;
        /// Shown on the landing page and in the enrollment file.
        std::string operatorName;
        std::string keyID;
        std::string privateKey;
        std::vector<std::string> allowedDomains;
        std::optional<URL> feedbackURL;

        bool operator==(const Repository&) const = default;
        static Repository fromJSON(const JSONField& field);
        JSONValue toJSON() const;
    };

    /// The source being published.
    struct Source {
        std::string manifest;
        std::string payload;
        std::string privateKey;
        std::optional<std::string> icon;
        std::optional<std::string> filters;

        bool operator==(const Source&) const = default;
        static Source fromJSON(const JSONField& field);
        JSONValue toJSON() const;
    };

    /// Only 1 is published; the caller checks it before `validate`.
    std::int64_t schemaVersion = 1;
    /// Where the output directory will be served; public addresses append to it.
    URL publicBaseURL;
    std::string outputDirectory;
    Repository repository;
    Source source;

    bool operator==(const PublicationConfiguration&) const = default;

    /// Every key is required except "feedbackURL", "icon" and "filters", which
    /// may be absent or null; other keys are ignored.
    static PublicationConfiguration fromJSON(const JSONField& field);
    JSONValue toJSON() const;
    /// The file as `init` writes it: pretty, keys sorted, "/" as is.
    std::string encoded() const;

    /// The public address first (https, a host that is not the placeholder, no
    /// user information or fragment), then the domain list (strictly ascending by
    /// bytes, lower case, no empty entry, holding the public host). Throws the
    /// first broken rule as `PublicationCommandError`.
    void validate() const;
};

/// `path` from the configuration, resolved against the absolute, normalised
/// `projectDirectory` by text alone (links are not followed). Throws
/// `PublicationCommandError::unsafePath` with the path as written unless the
/// result is the project directory or lies beneath it.
std::string resolveProjectPath(std::string_view path, std::string_view projectDirectory);

/// Whether `path` is `directory` itself or lies beneath it; both normalised.
bool isWithinDirectory(std::string_view path, std::string_view directory);

}  // namespace karvel::cli
