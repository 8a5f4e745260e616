/*
 * Creates a new source project for the init command. It parses the provider URL, output path and
 * options, then derives a source name and identifier from the provider host. It generates two
 * Ed25519 keys and fills and validates a manifest and a template definition. run sets the order:
 * the output directory check and both validations come before any write, private/ is created
 * before the key files, and each file is created exclusively. A failure partway through leaves the
 * files already written where they are.
 */
#include "cli/SourceProjectInitializer.h"

#include <algorithm>

#include "cli/PublicationConfiguration.h"
#include "cli/SourceProjectInitializationError.h"
#include "contract/ManifestValidator.h"
#include "contract/SourceManifest.h"
#include "declarative/DeclarativeDefinitionValidator.h"
#include "declarative/DeclarativeSourceDefinition.h"
#include "platform/Files.h"
#include "platform/JSONWriter.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {

using Error = SourceProjectInitializationError;

std::vector<std::string_view> hostLabels(std::string_view host) {
    std::vector<std::string_view> labels;
    while (!host.empty()) {
        const std::size_t dot = host.find('.');
        const std::string_view label = host.substr(0, dot);
        if (!label.empty()) labels.push_back(label);
        // When no dot remains, the last label has been taken and the loop ends.
        host = dot == std::string_view::npos ? std::string_view() : host.substr(dot + 1);
    }
    return labels;
}

// Only the six ASCII whitespace bytes count; any other space character stays inside a word.
bool isWordBreak(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

/// Every word's first character in upper case and the rest in lower case.
std::string capitalized(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    // Whitespace is copied unchanged, so runs of spaces and tabs survive, and each word between
    // them is cased on its own.
    while (at < text.size()) {
        if (isWordBreak(text[at])) {
            out += text[at++];
            continue;
        }
        std::size_t end = at;
        while (end < text.size() && !isWordBreak(text[end])) ++end;
        const std::string_view word = text.substr(at, end - at);
        std::size_t firstEnd = 0;
        // nextCodePoint moves firstEnd past the first code point. A multi-byte first letter is
        // therefore uppercased whole rather than byte by byte.
        text::nextCodePoint(word, firstEnd);
        out += text::uppercase(word.substr(0, firstEnd));
        out += text::lowercase(word.substr(firstEnd));
        at = end;
    }
    return out;
}

// Built from the same host that validate refuses, so a project that keeps this address cannot be
// published.
URL placeholderPublicURL() { return *URL::parse("https://" + std::string(publicationPlaceholderHost) + "/"); }

std::string replacingAll(std::string text, std::string_view marker, std::string_view value) {
    // The search resumes after the inserted value. A value that itself contains the marker is not
    // replaced again, and the loop cannot run forever.
    for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size()))
        text.replace(at, marker.size(), value);
    return text;
}

// <base> and <language> are the markers that sourceDefinitionTemplate fills. {query}, {page},
// {id}, {mangaID} and {chapterID} are not touched here and stay in the definition as written.
constexpr std::string_view jsonTemplate = R"({
  "schemaVersion": 1,
  "search": {
    "endpoint": { "url": "<base>/api/manga", "query": { "q": "{query}", "page": "{page}" } },
    "format": "json", "records": "items",
    "manga": { "id": { "path": "id" }, "title": { "path": "title" }, "coverURL": { "path": "coverURL" } },
    "nextPage": "nextPage"
  },
  "manga": {
    "endpoint": { "url": "<base>/api/manga/{id}" }, "format": "json", "record": "data",
    "manga": { "id": { "path": "id" }, "title": { "path": "title" }, "authors": { "path": "authors" }, "description": { "path": "description" }, "status": { "path": "status" } }
  },
  "chapters": {
    "endpoint": { "url": "<base>/api/manga/{mangaID}/chapters" }, "format": "json", "records": "items",
    "chapter": { "id": { "path": "id" }, "title": { "path": "title" }, "chapterNumber": { "path": "number" }, "language": { "constant": "<language>" } }
  },
  "pages": {
    "endpoint": { "url": "<base>/api/chapters/{chapterID}/pages" }, "format": "json", "records": "items",
    "page": { "imageURL": { "path": "url" } }
  }
})";

// Has the same four sections as the JSON template, with selectors and attributes in place of JSON
// paths. Its search endpoint has no page parameter and names the next page by the "a.next"
// selector.
constexpr std::string_view htmlTemplate = R"({
  "schemaVersion": 1,
  "search": {
    "endpoint": { "url": "<base>/search", "query": { "q": "{query}" } },
    "format": "html", "records": "article.manga",
    "manga": { "id": { "attribute": "data-id" }, "title": { "path": "h2" }, "coverURL": { "path": "img", "attribute": "src" } },
    "nextPage": "a.next"
  },
  "manga": {
    "endpoint": { "url": "<base>/manga/{id}" }, "format": "html", "record": "main.manga",
    "manga": { "id": { "attribute": "data-id" }, "title": { "path": "h1" }, "authors": { "path": ".author" }, "description": { "path": ".description" }, "status": { "path": ".status" } }
  },
  "chapters": {
    "endpoint": { "url": "<base>/manga/{mangaID}/chapters" }, "format": "html", "records": "li.chapter",
    "chapter": { "id": { "attribute": "data-id" }, "title": { "path": ".title" }, "chapterNumber": { "attribute": "data-number" }, "language": { "constant": "<language>" } }
  },
  "pages": {
    "endpoint": { "url": "<base>/chapter/{chapterID}" }, "format": "html", "records": "img.page",
    "page": { "imageURL": { "attribute": "src" } }
  }
})";

}  // namespace

// Any format other than json maps to "html".
std::string_view rawValue(SourceProjectInitializer::Format format) noexcept {
    return format == SourceProjectInitializer::Format::json ? "json" : "html";
}

// Applied to both the provider URL and the public URL: https in any letter case, a non-empty host,
// and no user info, query or fragment.
bool SourceProjectInitializer::isSecureHTTPSURL(const URL& url) {
    return text::lowercase(url.scheme()) == "https" && url.host() && !url.host()->empty() && !url.userInfo() &&
           !url.query() && !url.fragment();
}

std::string SourceProjectInitializer::defaultSourceName(std::string_view host) {
    std::string_view chosen = "Source";
    for (std::string_view label : hostLabels(host)) {
        if (label != "www") {
            chosen = label;
            break;
        }
    }
    std::string name(chosen);
    std::replace(name.begin(), name.end(), '-', ' ');
    return capitalized(name);
}

std::string SourceProjectInitializer::sourceIdentifier(std::string_view host) {
    std::vector<std::string_view> labels = hostLabels(host);
    // Removes every "www" label, not only a leading one.
    std::erase(labels, std::string_view("www"));
    std::string identifier;
    for (auto label = labels.rbegin(); label != labels.rend(); ++label) {
        identifier += *label;
        identifier += '.';
    }
    identifier += "source";
    identifier = text::lowercase(identifier);
    std::string out;
    out.reserve(identifier.size());
    // One "-" per character, so a multi-byte character becomes one "-".
    for (std::size_t at = 0; at < identifier.size();) {
        const char c = identifier[at];
        // Lowercase ASCII letters, digits, "." and "-" are kept as they are. For example,
        // "my_site.com" becomes "com.my-site.source".
        if ((c >= 'a' && c <= 'z') || text::isASCIIDigit(c) || c == '.' || c == '-') {
            out += c;
            ++at;
            continue;
        }
        text::nextCodePoint(identifier, at);
        out += '-';
    }
    return out;
}

SourceProjectInitializer::Options SourceProjectInitializer::Options::parse(const std::vector<std::string>& arguments,
                                                                           std::string_view currentDirectory) {
    // Fewer than the two positional arguments is reported as a bad provider URL, not as a usage
    // error.
    if (arguments.size() < 2) throw Error::invalidProviderURL();
    auto providerURL = URL::parse(arguments[0]);
    // A URL that fails to parse and one that fails the HTTPS rules give the same error.
    if (!providerURL || !isSecureHTTPSURL(*providerURL)) throw Error::invalidProviderURL();

    // The name comes from the provider host and the public URL is the placeholder. Developer,
    // language and format keep the defaults from Options until an option below overrides them.
    Options options{
        .providerURL = *providerURL,
        .outputPath = normalizedPath(arguments[1], currentDirectory),
        .name = defaultSourceName(*providerURL->host()),
        .publicURL = placeholderPublicURL(),
    };
    // Options come as word-value pairs after the two positional arguments. A word with no value,
    // or an unknown word, is a usage error, and a repeated option overwrites the earlier value.
    for (std::size_t i = 2; i < arguments.size(); i += 2) {
        const std::string& word = arguments[i];
        if (i + 1 >= arguments.size()) throw Error::usage();
        const std::string& value = arguments[i + 1];
        // The name and the developer are the only option texts written into the
        // project as given (the others are checked against ASCII patterns), and
        // bytes that are not UTF-8 would leave files that nothing can read back.
        if (word == "--name") {
            if (!text::isValidUTF8(value)) throw Error::invalidName();
            options.name = value;
        } else if (word == "--developer") {
            if (!text::isValidUTF8(value)) throw Error::invalidDeveloper();
            options.developer = value;
        } else if (word == "--language") {
            // The language is only lowercased here. Its shape is checked after the loop, so a
            // default language has to match the pattern as well.
            options.language = text::lowercase(value);
        } else if (word == "--format") {
            // Matched case-insensitively, but an unsupported value is reported as the user typed
            // it.
            const std::string format = text::lowercase(value);
            if (format == "html") options.format = Format::html;
            else if (format == "json") options.format = Format::json;
            else throw Error::unsupportedFormat(value);
        } else if (word == "--public-url") {
            auto publicURL = URL::parse(value);
            if (!publicURL || !isSecureHTTPSURL(*publicURL)) throw Error::invalidPublicURL();
            options.publicURL = *std::move(publicURL);
        } else {
            throw Error::usage();
        }
    }
    // Two or three letters, then optionally a dash and 2 to 8 letters or digits: "en" and "pt-br"
    // pass, "english" and "pt_br" fail. Being thread_local, each thread compiles the pattern once.
    thread_local const Regex languagePattern("^[a-z]{2,3}(-[a-z0-9]{2,8})?$");
    if (!languagePattern.matches(options.language)) throw Error::invalidLanguage();
    return options;
}

// A missing path passes. An existing file, or a directory with any entry at all, hidden ones
// included, is refused.
void SourceProjectInitializer::ensureUsableOutputDirectory(FileSystem& fileSystem, const std::string& path) {
    const auto attributes = fileSystem.attributes(path);
    if (!attributes) return;
    if (attributes->kind != FileKind::directory) throw Error::outputNotEmpty();
    if (!fileSystem.list(path, /*includeHidden=*/true).empty()) throw Error::outputNotEmpty();
}

std::string SourceProjectInitializer::sourceDefinitionTemplate(std::string_view base, std::string_view language,
                                                               Format format) {
    std::string text(format == Format::json ? jsonTemplate : htmlTemplate);
    // Every occurrence of each marker is replaced, <base> first and then <language>.
    return replacingAll(replacingAll(std::move(text), "<base>", base), "<language>", language);
}

std::string SourceProjectInitializer::readmeText(const Options& options) {
    const std::string& url = options.providerURL.text();
    const std::string format = text::uppercase(rawValue(options.format));
    std::string readme;
    readme += "# " + options.name + " for Orvane\n";
    readme += "\n";
    // "an" goes before HTML and "a" before JSON, following how each is spoken.
    readme += "This project was initialized from `" + url + "` as " + (options.format == Format::html ? "an " : "a ") +
              format + " source.\n";
    readme += "The generated paths and selectors are a safe starting shape, not a claim about the provider: "
              "adapt `source.json` before publishing.\n";
    readme += "\n";
    readme += "## Hand this to Claude Code or Codex\n";
    readme += "\n";
    readme += "> Complete this Orvane source for `" + url + "`.\n";
    readme += "> First read the app project's `Documentation/CreatingAndPublishingSources.md` and\n";
    readme += "> `Documentation/Architecture/WritingADeclarativeSource.md`.\n";
    readme += "> Inspect the provider, adapt `source.json`, and keep every request inside the domains in `manifest.json`.\n";
    readme += "> Then run the definition validation and a live health test.\n";
    readme += "> Do not publish until search, manga details, chapters, pages and the first image all pass.\n";
    readme += "> Never put manga files, chapter images or credentials in this repository.\n";
    readme += "\n";
    readme += "## Validate\n";
    readme += "\n";
    readme += "```sh\n";
    readme += "karvel definition source.json\n";
    readme += "karvel manifest manifest.json\n";
    readme += "karvel definition-live-health manifest.json source.json \"test title\"\n";
    readme += "```\n";
    readme += "\n";
    readme += "Replace `Your Name`, review the content rating and minimum age, and add a square `icon.png` with its path in `orvane-publish.json`.\n";
    // The address is printed from the same placeholder that validate refuses, so the README always
    // names the value that blocks publishing.
    readme += "Replace the default public URL `" + placeholderPublicURL().text() + "` with your final HTTPS hosting directory.\n";
    readme += "Add a feedback address where users can reach you.\n";
    readme += "\n";
    readme += "## Publish\n";
    readme += "\n";
    readme += "```sh\n";
    readme += "karvel publish orvane-publish.json\n";
    readme += "```\n";
    readme += "\n";
    readme += "Upload only `public/`.\n";
    // The README ends without a line feed after its last sentence.
    readme += "The files in `private/` sign your updates: never upload, commit or share them, not even with an assistant.";
    return readme;
}

void SourceProjectInitializer::writeProjectFile(FileSystem& fileSystem, std::string_view bytes, std::string_view name,
                                                const std::string& directory) {
    const std::string path = joinPath(directory, name);
    // Any existing entry, even an empty file, counts as a non-empty output directory.
    if (fileSystem.attributes(path)) throw Error::outputNotEmpty();
    try {
        fileSystem.writeNewFile(path, bytes);
    } catch (const FileError& error) {
        // Created exclusively: whatever appeared there meanwhile is not replaced.
        if (error.kind() == FileError::Kind::alreadyExists) throw Error::outputNotEmpty();
        if (error.kind() == FileError::Kind::cannotCreate) throw Error::cannotCreateFile(path);
        // Any other file error is rethrown unchanged.
        throw;
    }
}

void SourceProjectInitializer::writePrivateKeyFile(FileSystem& fileSystem, std::string_view rawKey,
                                                   std::string_view name, const std::string& directory) {
    const std::string path = joinPath(joinPath(directory, "private"), name);
    // The raw key is stored as Base64 followed by one line feed. readSigningKey accepts that form,
    // since it allows blanks around the Base64.
    std::string text = base64Encode(rawKey);
    text += '\n';
    try {
        // Exclusive and owner-only from the start: the key is never readable by
        // others, and a link planted at the path is not followed.
        fileSystem.writeNewFile(path, text, /*ownerOnly=*/true);
    } catch (const FileError&) {
        // Every file error, an existing file included, becomes cannotCreateFile carrying the key's
        // path.
        throw Error::cannotCreateFile(path);
    }
}

void SourceProjectInitializer::run(const std::vector<std::string>& arguments, CommandContext& context) {
    FileSystem& fileSystem = context.fileSystem;
    const Options options = Options::parse(arguments, fileSystem.currentDirectory());
    // Checked before any key is generated or any file is written.
    ensureUsableOutputDirectory(fileSystem, options.outputPath);

    // The host is lowercased, so the identifier, key names and the manifest's allowed domain all
    // come from one lowercase form.
    const std::string host = text::lowercase(*options.providerURL.host());
    const std::string sourceID = sourceIdentifier(host);
    std::string keyStem = sourceID;
    // Dots become dashes in key IDs: "com.example.source" gives
    // "com-example-source-publisher-key".
    std::replace(keyStem.begin(), keyStem.end(), '.', '-');
    std::string_view base = options.providerURL.text();
    while (base.starts_with('/')) base.remove_prefix(1);
    while (base.ends_with('/')) base.remove_suffix(1);

    // Two separate keys from the context's random source, one written as source.key and one as
    // repository.key.
    const auto sourceKey = Ed25519PrivateKey::generate(context.random);
    const auto repositoryKey = Ed25519PrivateKey::generate(context.random);

    SourceManifest manifest;
    manifest.manifestVersion = 1;
    manifest.id = sourceID;
    manifest.name = options.name;
    manifest.developer = options.developer;
    manifest.version = {0, 1, 0};
    manifest.apiVersion = {1, 0, 0};
    manifest.minAppVersion = {1, 0, 0};
    manifest.languages = {options.language};
    manifest.content.rating = ContentRating::teen;
    manifest.content.minimumAge = 13;
    manifest.content.containsAdultContent = false;
    manifest.allowedDomains = {host};
    manifest.capabilities = {SourceCapability::network};
    manifest.implementation = SourceImplementation::declarative;
    manifest.homepageURL = options.providerURL;
    manifest.sourceURL = options.providerURL;
    manifest.integrityHash = std::string(64, '0');
    manifest.signingIdentity = {keyStem + "-publisher-key", "Ed25519", "pending"};
    // Validation runs before any write, so a manifest the validator refuses stops init with
    // nothing created.
    ManifestValidator({.manifestVersions = {1, 1}, .apiVersion = {1, 1, 0}, .appVersion = {1, 0, 0}})
        .validate(manifest);

    const std::string definition = sourceDefinitionTemplate(base, options.language, options.format);
    // The filled template is decoded and validated as well, so a provider URL that makes an
    // endpoint invalid also stops init before any write.
    DeclarativeDefinitionValidator().validate(decodeJSON(definition, DeclarativeSourceDefinition::fromJSON));

    PublicationConfiguration configuration;
    configuration.schemaVersion = 1;
    configuration.publicBaseURL = options.publicURL;
    configuration.outputDirectory = "public";
    // The repository's domain list starts with only the public host. A single entry is trivially
    // sorted and holds that host, so validate accepts it once a real address replaces the
    // placeholder.
    configuration.repository = {
        .id = sourceID + ".repository",
        .operatorName = options.name + " Sources",
        .keyID = keyStem + "-repository-key",
        .privateKey = "private/repository.key",
        .allowedDomains = {text::lowercase(*options.publicURL.host())},
        .feedbackURL = std::nullopt,
    };
    // These paths are the file names written below, relative to the project directory.
    configuration.source = {
        .manifest = "manifest.json",
        .payload = "source.json",
        .privateKey = "private/source.key",
        .icon = std::nullopt,
        .filters = std::nullopt,
    };

    const std::string& directory = options.outputPath;
    // The key files are owner-only, and so is the directory that lists them.
    fileSystem.createOwnerOnlyDirectory(joinPath(directory, "private"));
    writeProjectFile(fileSystem, writePrettyJSON(manifest.toJSON()), "manifest.json", directory);
    writeProjectFile(fileSystem, definition, "source.json", directory);
    writeProjectFile(fileSystem, configuration.encoded(), "orvane-publish.json", directory);
    // Listing private/ keeps the key files out of commits.
    writeProjectFile(fileSystem, "private/\n.DS_Store\n", ".gitignore", directory);
    // The key files go into private/, which was created above; writePrivateKeyFile only joins the
    // path and does not create the directory.
    writePrivateKeyFile(fileSystem, sourceKey.raw(), "source.key", directory);
    writePrivateKeyFile(fileSystem, repositoryKey.raw(), "repository.key", directory);
    writeProjectFile(fileSystem, readmeText(options), "README.md", directory);

    Output& output = context.output;
    // Printed only after every file has been written.
    output.printLine("created Orvane source project: " + directory);
    output.printLine("source: " + options.name + " (" + std::string(rawValue(options.format)) + ", " +
                     options.language + ")");
    output.printLine("next: open README.md and adapt source.json to the provider");
    output.printLine("private keys were created in private/ and excluded by .gitignore");
}

}  // namespace karvel::cli
