#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandContext.h"
#include "platform/Crypto.h"
#include "platform/FileSystem.h"
#include "platform/URL.h"

namespace karvel::cli {

/// The `init` command: writes a new source project for one provider, with a
/// manifest, a starter definition, a publication configuration, two key files
/// and a README, ready for `publish` once adapted. Holds no state.
class SourceProjectInitializer {
public:
    /// Which starter definition is written.
    enum class Format { html, json };

    /// What one run is configured with, from the arguments after "init".
    struct Options {
        URL providerURL;
        /// Absolute and normalised by text; links are not resolved.
        std::string outputPath;
        std::string name;
        std::string developer = "Your Name";
        std::string language = "en";
        Format format = Format::html;
        URL publicURL;

        bool operator==(const Options&) const = default;

        /// The provider URL, the directory, then option pairs ("--name",
        /// "--developer", "--language", "--format", "--public-url"; the last of a
        /// repeated one wins), then the language. Throws
        /// `SourceProjectInitializationError` at the first fault.
        static Options parse(const std::vector<std::string>& arguments, std::string_view currentDirectory);
    };

    /// https (any letter case) with a host, and no user information, query or fragment.
    static bool isSecureHTTPSURL(const URL& url);
    /// The first host label other than "www", dashes as spaces, each word capitalised.
    static std::string defaultSourceName(std::string_view host);
    /// The host's labels without "www", reversed, then "source"; characters
    /// outside [a-z0-9.-] become "-".
    static std::string sourceIdentifier(std::string_view host);
    /// Refuses anything at the path but an empty directory (`outputNotEmpty`).
    static void ensureUsableOutputDirectory(FileSystem& fileSystem, const std::string& path);

    static std::string sourceDefinitionTemplate(std::string_view base, std::string_view language, Format format);
    static std::string readmeText(const Options& options);

    /// Creates `name` in the project directory; anything already there is
    /// `outputNotEmpty`, any other failure to create it `cannotCreateFile`.
    static void writeProjectFile(FileSystem& fileSystem, std::string_view bytes, std::string_view name,
                                 const std::string& directory);
    /// Creates "private/<name>" holding the key's Base64 text and a line feed,
    /// exclusively, never through a link, mode 0600 whatever the umask; any
    /// failure, an existing entry included, is `cannotCreateFile`.
    static void writePrivateKeyFile(FileSystem& fileSystem, std::string_view rawKey, std::string_view name,
                                    const std::string& directory);

    /// The whole command: checks and builds everything, then writes the project
    /// and prints four lines.
    static void run(const std::vector<std::string>& arguments, CommandContext& context);
};

std::string_view rawValue(SourceProjectInitializer::Format format) noexcept;

}  // namespace karvel::cli
