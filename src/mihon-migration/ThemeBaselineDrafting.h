#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "declarative/DeclarativeSourceDefinition.h"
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
/// left for review, and the definition once the validator accepted it. Throws the
/// validator's error.
MihonConversionDraft themeConversionDraft(const std::string& name, const std::string& language, const URL& baseURL,
                                          DeclarativeSourceDefinition definition);

/// A theme factory's draft: the site is refused with `SiteError` before anything
/// is built, then `makeDefinition(themeSiteBase(baseURL))` writes the definition.
template <class SiteError, class MakeDefinition>
MihonConversionDraft themeBaselineDraft(const std::string& name, const std::string& language, const URL& baseURL,
                                        MakeDefinition&& makeDefinition) {
    if (auto fault = checkThemeSite(name, language, baseURL)) throw SiteError(*fault);
    DeclarativeSourceDefinition definition = makeDefinition(themeSiteBase(baseURL));
    return themeConversionDraft(name, language, baseURL, std::move(definition));
}

/// The details of a theme's manga from its page (the manga's id is its URL): one
/// `record`, the id kept as given. The caller maps the other fields.
MangaOperationDefinition themeMangaOperation(std::string record);
/// The chapters from the manga's page: one per `records` element, each in the
/// site's language.
ChaptersOperationDefinition themeChaptersOperation(std::string records, ExtractionRule id, ExtractionRule title,
                                                   const std::string& language);
/// The pages from the chapter's page: one per `records` image, its address in the
/// first of `imageAttributes` it carries.
PagesOperationDefinition themePagesOperation(std::string records, std::span<const std::string_view> imageAttributes);

/// Rules with only the fields named.
ExtractionRule pathRule(std::string path);
ExtractionRule attributeRule(std::string path, std::string attribute);
ExtractionRule attributesRule(std::optional<std::string> path, std::span<const std::string_view> attributes);
ExtractionRule constantRule(std::string constant);

}  // namespace karvel::mihon
