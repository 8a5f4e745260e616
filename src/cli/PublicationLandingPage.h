#pragma once

#include <string>
#include <string_view>

namespace karvel::cli {

/// "&", '"', "<" and ">" as entities, "&" first so no entity is escaped twice;
/// nothing else (apostrophes included) changes.
std::string escapeHTML(std::string_view text);

/// The index.html of a publication: the operator's name as title and heading,
/// then a button that enrolls the repository and one that installs the source.
/// Nine lines, no line feed after the last.
std::string publicationLandingPage(std::string_view operatorName, std::string_view repositoryLink,
                                   std::string_view sourceLink, std::string_view sourceName);

}  // namespace karvel::cli
