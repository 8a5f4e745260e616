/*
 * Checks a theme site's name, language and base URL, and builds the drafts a conversion produces
 * from them. checkThemeSite reports only the first failing field, as a ThemeSiteFault. The
 * operation builders make HTML operations whose endpoint takes its URL from a context value (id,
 * mangaID or chapterID). The rule helpers each set one part of an ExtractionRule.
 * themeConversionDraft puts a manifest draft built from the same site fields together with a
 * validated definition and a content-metadata review reason.
 */
#include "mihon-migration/ThemeBaselineDrafting.h"
#include "mihon-migration/ThemeSiteError.h"

#include <cstddef>
#include <vector>

#include "contract/SourceDomainPolicy.h"
#include "contract/SourceIdentifierConvention.h"
#include "declarative/DeclarativeDefinitionValidator.h"
#include "declarative/EndpointTemplate.h"
#include "platform/Regex.h"
#include "platform/Text.h"

namespace karvel::mihon {

namespace {

constexpr std::size_t maximumNameBytes = 128;

bool isThemeLanguage(std::string_view language) {
    // Two or three lowercase letters and an optional "-" with two uppercase letters: "en" and
    // "pt-BR" pass, "EN" fails. thread_local builds the pattern once per thread.
    thread_local const Regex pattern("^[a-z]{2,3}(-[A-Z]{2})?$");
    return pattern.matches(language);
}

bool isThemeBaseURL(const URL& url) {
    // Scheme and host are lowercased before comparison, so "HTTPS" passes; user info, query and
    // fragment must all be absent.
    if (text::asciiLowercase(url.scheme()) != "https") return false;
    const auto& host = url.host();
    if (!host || !SourceDomainPolicy::isValidDeclaredDomain(text::asciiLowercase(*host))) return false;
    return !url.userInfo() && !url.query() && !url.fragment();
}

/// A GET of the URL held in the context value `urlValue`.
EndpointTemplate contextURLEndpoint(std::string urlValue) {
    EndpointTemplate endpoint;
    endpoint.urlValue = std::move(urlValue);
    return endpoint;
}

}  // namespace

std::optional<ThemeSiteFault> checkThemeSite(std::string_view name, std::string_view language, const URL& baseURL) {
    // The name needs content left after trimming and at most 128 bytes; checks run in this order
    // and stop at the first fault.
    if (text::trimView(name).empty() || name.size() > maximumNameBytes) return ThemeSiteFault::invalidName;
    if (!isThemeLanguage(language)) return ThemeSiteFault::invalidLanguage;
    if (!isThemeBaseURL(baseURL)) return ThemeSiteFault::invalidBaseURL;
    return std::nullopt;
}

std::string themeSiteFaultName(ThemeSiteFault fault) {
    switch (fault) {
    case ThemeSiteFault::invalidName: return "invalidName";
    case ThemeSiteFault::invalidLanguage: return "invalidLanguage";
    case ThemeSiteFault::invalidBaseURL: return "invalidBaseURL";
    }
    return "unknown";
}

std::string themeSiteBase(const URL& baseURL) {
    std::string_view base = baseURL.text();
    const std::size_t first = base.find_first_not_of('/');
    if (first == std::string_view::npos) return {};
    const std::size_t last = base.find_last_not_of('/');
    return std::string(base.substr(first, last - first + 1));
}

MihonManifestDraft themeManifestDraft(const std::string& name, const std::string& language, const URL& baseURL) {
    MihonManifestDraft draft;
    draft.idCandidate = SourceIdentifierConvention::identifier(language, name);
    draft.name = name;
    draft.language = language;
    draft.baseURL = baseURL;
    // The lowercased host is the only allowed domain; a URL without a host yields an empty string
    // here.
    draft.allowedDomains = {text::asciiLowercase(baseURL.host().value_or(""))};
    draft.capabilities = {SourceCapability::network};
    return draft;
}

MihonConversionDraft themeConversionDraft(const std::string& name, const std::string& language, const URL& baseURL,
                                          DeclarativeSourceDefinition definition) {
    MihonConversionDraft draft;
    draft.manifestDraft = themeManifestDraft(name, language, baseURL);
    draft.reviewReasons = {MihonManualReason::contentMetadataReview};
    // The definition is validated before it is moved into the draft, so the stored definition is
    // the one that was checked.
    DeclarativeDefinitionValidator().validate(definition);
    draft.definition = std::move(definition);
    return draft;
}

MangaOperationDefinition themeMangaOperation(std::string record) {
    MangaOperationDefinition manga;
    manga.endpoint = contextURLEndpoint("id");
    manga.format = DocumentFormat::html;
    manga.record = std::move(record);
    manga.preserveInputID = true;
    // With preserveInputID set, the manga id rule is only a constant.
    manga.manga.id = constantRule("preserved");
    return manga;
}

ChaptersOperationDefinition themeChaptersOperation(std::string records, ExtractionRule id, ExtractionRule title,
                                                   const std::string& language) {
    ChaptersOperationDefinition chapters;
    chapters.endpoint = contextURLEndpoint("mangaID");
    chapters.format = DocumentFormat::html;
    chapters.records = std::move(records);
    chapters.chapter.id = std::move(id);
    chapters.chapter.title = std::move(title);
    // Every chapter gets the site's language as a constant.
    chapters.chapter.language = constantRule(language);
    return chapters;
}

PagesOperationDefinition themePagesOperation(std::string records, std::span<const std::string_view> imageAttributes) {
    PagesOperationDefinition pages;
    pages.endpoint = contextURLEndpoint("chapterID");
    pages.format = DocumentFormat::html;
    pages.records = std::move(records);
    // No path is set, so only the listed attributes are given for the image URL.
    pages.page.imageURL = attributesRule(std::nullopt, imageAttributes);
    return pages;
}

ExtractionRule pathRule(std::string path) {
    ExtractionRule rule;
    rule.path = std::move(path);
    return rule;
}

ExtractionRule attributeRule(std::string path, std::string attribute) {
    ExtractionRule rule;
    rule.path = std::move(path);
    rule.attribute = std::move(attribute);
    return rule;
}

ExtractionRule attributesRule(std::optional<std::string> path, std::span<const std::string_view> attributes) {
    ExtractionRule rule;
    rule.path = std::move(path);
    // The attribute views are copied into owned strings, so the rule does not depend on the
    // caller's storage.
    rule.attributes = std::vector<std::string>(attributes.begin(), attributes.end());
    return rule;
}

ExtractionRule constantRule(std::string constant) {
    ExtractionRule rule;
    rule.constant = std::move(constant);
    return rule;
}

}  // namespace karvel::mihon
