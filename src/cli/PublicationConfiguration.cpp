/*
 * Reads and writes the publication settings as JSON, checks the public address and domain list,
 * and confines configured paths to the project directory. Each fromJSON reads the same fields that
 * its toJSON writes, and the optional fields are written only when present. encoded pretty-prints
 * that JSON. validate and resolveProjectPath are separate checks that each throw
 * PublicationCommandError at the first broken rule.
 */
#include "cli/PublicationConfiguration.h"

#include "cli/PublicationCommandError.h"
#include "platform/Files.h"
#include "platform/JSONEncoding.h"
#include "platform/JSONWriter.h"
#include "platform/Text.h"

namespace karvel::cli {

PublicationConfiguration::Repository PublicationConfiguration::Repository::fromJSON(const JSONField& field) {
    Repository repository;
    repository.id = field["id"].string();
    repository.operatorName = field["operatorName"].string();
    repository.keyID = field["keyID"].string();
    repository.privateKey = field["privateKey"].string();
    repository.allowedDomains = field["allowedDomains"].strings();
    // Parsed as a URL only when present; otherwise feedbackURL stays empty.
    repository.feedbackURL = field.optional("feedbackURL", &JSONField::url);
    return repository;
}

JSONValue PublicationConfiguration::Repository::toJSON() const {
    JSONObjectBuilder object({
        {"id", JSONValue(id)},
        {"operatorName", JSONValue(operatorName)},
        {"keyID", JSONValue(keyID)},
        {"privateKey", JSONValue(privateKey)},
        {"allowedDomains", encodeTexts(allowedDomains)},
    });
    // An absent feedbackURL goes through setIfPresent rather than into the object literal above,
    // so it is never written as a fixed key.
    object.setIfPresent("feedbackURL", feedbackURL);
    return std::move(object).build();
}

PublicationConfiguration::Source PublicationConfiguration::Source::fromJSON(const JSONField& field) {
    Source source;
    source.manifest = field["manifest"].string();
    source.payload = field["payload"].string();
    source.privateKey = field["privateKey"].string();
    source.icon = field.optional("icon", &JSONField::string);
    source.filters = field.optional("filters", &JSONField::string);
    return source;
}

JSONValue PublicationConfiguration::Source::toJSON() const {
    JSONObjectBuilder object({
        {"manifest", JSONValue(manifest)},
        {"payload", JSONValue(payload)},
        {"privateKey", JSONValue(privateKey)},
    });
    object.setIfPresent("icon", icon);
    object.setIfPresent("filters", filters);
    return std::move(object).build();
}

PublicationConfiguration PublicationConfiguration::fromJSON(const JSONField& field) {
    PublicationConfiguration configuration;
    configuration.schemaVersion = field["schemaVersion"].integer();
    configuration.publicBaseURL = field["publicBaseURL"].url();
    configuration.outputDirectory = field["outputDirectory"].string();
    configuration.repository = Repository::fromJSON(field["repository"]);
    configuration.source = Source::fromJSON(field["source"]);
    return configuration;
}

JSONValue PublicationConfiguration::toJSON() const {
    return JSONValue::object({
        {"schemaVersion", JSONValue(schemaVersion)},
        {"publicBaseURL", encodeJSON(publicBaseURL)},
        {"outputDirectory", JSONValue(outputDirectory)},
        {"repository", repository.toJSON()},
        {"source", source.toJSON()},
    });
}

std::string PublicationConfiguration::encoded() const { return writePrettyJSON(toJSON()); }

void PublicationConfiguration::validate() const {
    const URL& address = publicBaseURL;
    if (text::lowercase(address.scheme()) != "https" || !address.host() || address.host()->empty())
        throw PublicationCommandError::invalidPublicBaseURL();
    const std::string host = text::lowercase(*address.host());
    if (host == publicationPlaceholderHost || address.userInfo() || address.fragment())
        throw PublicationCommandError::invalidPublicBaseURL();

    const auto& domains = repository.allowedDomains;
    // Each entry is compared with the one before it, using std::string byte order. ["a.example",
    // "b.example"] passes and ["b.example", "a.example"] fails. An empty list passes this loop but
    // then fails the host check below.
    for (std::size_t i = 1; i < domains.size(); ++i) {
        // Strictly ascending: a repeated entry fails as well as a misplaced one.
        if (!(domains[i - 1] < domains[i])) throw PublicationCommandError::invalidAllowedDomains();
    }
    bool holdsHost = false;
    for (const auto& domain : domains) {
        // Entries are not folded the way the host is. "Example.com" is refused outright, not
        // matched against "example.com".
        if (domain.empty() || text::lowercase(domain) != domain) throw PublicationCommandError::invalidAllowedDomains();
        // Only an exact match counts: "example.com" in the list does not cover the host
        // "cdn.example.com".
        holdsHost = holdsHost || domain == host;
    }
    if (!holdsHost) throw PublicationCommandError::invalidAllowedDomains();
}

// Compares text only. "/a/b/c" lies within "/a/b", but "/a/bc" does not, because the byte after
// the prefix must be "/". A directory of "/" holds every path.
bool isWithinDirectory(std::string_view path, std::string_view directory) {
    if (path == directory) return true;
    if (directory == "/") return true;
    return path.size() > directory.size() && path.starts_with(directory) && path[directory.size()] == '/';
}

std::string resolveProjectPath(std::string_view path, std::string_view projectDirectory) {
    // The path is normalised against the project directory first, so a path that climbs out
    // through ".." ends up outside it and is refused. The error carries the path as written, not
    // the resolved one.
    std::string resolved = normalizedPath(path, projectDirectory);
    if (!isWithinDirectory(resolved, projectDirectory)) throw PublicationCommandError::unsafePath(std::string(path));
    return resolved;
}

}  // namespace karvel::cli
