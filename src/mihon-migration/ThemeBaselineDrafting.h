#pragma once

#include <span>
#include <optional>
#include <string>
#include <string_view>

#include "declarative/DeclarativeSourceDefinition.h"
#include "declarative/EndpointTemplate.h"
#include "mihon-migration/MihonConversionDraft.h"
#include "mihon-migration/MihonManifestDraft.h"
#include "parsing/ExtractionRule.h"
#include "platform/URL.h"

namespace karvel::mihon {

// What the theme baseline factories share: the checks of the site they are given,
// the base their endpoints start from, the manifest draft and the plain rules their
// definitions are written in.

/// The site facts a theme factory refuses, in the order they are checked.
enum class ThemeSiteFault { invalidName, invalidLanguage, invalidBaseURL };

/// The first fault of a site: a name empty once trimmed or above 128 UTF-8 bytes
/// as given; a language that is no "ll" or "lll" code with an optional "-RR"
/// region; a base URL that is not https on a declarable domain, or that carries a
/// user, a password, a query or a fragment. nullopt when all three pass.
std::optional<ThemeSiteFault> checkThemeSite(std::string_view name, std::string_view language, const URL& baseURL);

/// The base URL's text with every "/" removed from both ends: a path stays, so
/// endpoints are the base, "/" and their own path.
std::string themeSiteBase(const URL& baseURL);

/// The manifest draft of a theme site: identifier from the language and the name
/// as given, the URL as given, its lower-cased host alone, the network capability.
MihonManifestDraft themeManifestDraft(const std::string& name, const std::string& language, const URL& baseURL);

/// The conversion draft of a theme site: its manifest draft, the content metadata
/// left for review, and the definition (validated by the caller).
MihonConversionDraft themeConversionDraft(const std::string& name, const std::string& language, const URL& baseURL,
                                          DeclarativeSourceDefinition definition);

/// A GET of the URL held in the context value `urlValue`.
EndpointTemplate contextURLEndpoint(std::string urlValue);

/// Rules with only the fields named.
ExtractionRule pathRule(std::string path);
ExtractionRule attributeRule(std::string path, std::string attribute);
ExtractionRule attributesRule(std::optional<std::string> path, std::span<const std::string_view> attributes);
ExtractionRule constantRule(std::string constant);

}  // namespace karvel::mihon
