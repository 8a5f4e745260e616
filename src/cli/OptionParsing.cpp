/*
 * Parses the option arguments that follow a command's positional arguments. The recommended-flag
 * helpers look at single strings. The icon-URL and resource parsers read name-value pairs two at a
 * time and throw a usage error on a trailing name without a value or an unknown name. A repeated
 * name throws `duplicateResourceOption`. The domain list is split on commas.
 */
#include "cli/OptionParsing.h"

#include <algorithm>

#include "cli/CLIError.h"
#include "cli/CLIFiles.h"
#include "platform/Text.h"

namespace karvel::cli {

namespace {
constexpr std::string_view recommendedFlag = "--recommended";
}

std::vector<std::string> removingRecommendedFlag(std::span<const std::string> options) {
    std::vector<std::string> kept;
    kept.reserve(options.size());
    for (const auto& option : options) {
        if (option != recommendedFlag) kept.push_back(option);
    }
    return kept;
}

bool hasRecommendedFlag(std::span<const std::string> options) {
    return std::find(options.begin(), options.end(), recommendedFlag) != options.end();
}

std::optional<URL> parseIconURLOption(std::span<const std::string> options) {
    std::optional<URL> iconURL;
    // Stepping by two reads pairs; an odd count fails with usage at the last name, before that
    // name is checked.
    for (std::size_t i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size()) throw CLIError::usage();
        const std::string& name = options[i];
        if (name != "--icon-url") throw CLIError::usage();
        if (iconURL) throw CLIError::duplicateResourceOption(name);
        auto url = URL::parse(options[i + 1]);
        // A scheme in capitals is accepted; the URL is kept as typed.
        if (!url || url->scheme().empty() || text::asciiLowercase(url->scheme()) != "https") {
            throw CLIError::usage();
        }
        iconURL = std::move(url);
    }
    return iconURL;
}

ResourceOptions parseResourceOptions(FileSystem& fileSystem, std::span<const std::string> options) {
    ResourceOptions result;
    for (std::size_t i = 0; i < options.size(); i += 2) {
        if (i + 1 >= options.size()) throw CLIError::usage();
        const std::string& name = options[i];
        std::string bytes = readInputFile(fileSystem, options[i + 1], resourceFileLimit);
        // `slot` points at the field the name selects, so one duplicate check and one assignment
        // serve both "--icon" and "--filters".
        std::optional<std::string>* slot = nullptr;
        if (name == "--icon") slot = &result.icon;
        else if (name == "--filters") slot = &result.filters;
        else throw CLIError::usage();
        if (slot->has_value()) throw CLIError::duplicateResourceOption(name);
        *slot = std::move(bytes);
    }
    return result;
}

std::vector<std::string> parseDomainList(std::string_view text) {
    std::vector<std::string> domains;
    std::size_t start = 0;
    // The `<=` makes the text after the last comma one more entry, and empty text gives one empty
    // entry that is then dropped. " A.com, ,b.COM," gives ["a.com", "b.com"]: the blank middle
    // entry and the empty tail after the final comma are both dropped.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        std::string domain = text::lowercase(text::trim(text.substr(start, comma - start)));
        if (!domain.empty()) domains.push_back(std::move(domain));
        start = comma + 1;
    }
    return domains;
}

}  // namespace karvel::cli
