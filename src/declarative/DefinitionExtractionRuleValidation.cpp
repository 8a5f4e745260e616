/*
 * Checks every extraction rule a definition holds. It gathers pointers to the rules of the manga
 * mappings, the chapter mapping, the page imageURL and the preflight step outputs. It checks
 * composed-rule nesting over all of them first, then appends the nested rules and runs the
 * named-value, attribute-fallback and transform checks on each. Because each check throws at once,
 * the collection order in rulesOf decides which fault is reported. The pointers refer into the
 * definition and are used only within the call.
 */
#include <cstddef>
#include <cstdint>
#include <vector>

#include "declarative/DeclarativeDefinitionError.h"
#include "declarative/DefinitionValidationPhases.h"

namespace karvel::definitionvalidation {

namespace {

using Error = DeclarativeDefinitionError;
using Kind = ExtractionTransformKind;

// Applies to parts and alternatives separately.
constexpr std::size_t maximumComposedRules = 8;
constexpr std::size_t maximumAttributes = 4;
constexpr std::size_t maximumAttributeBytes = 64;
constexpr std::size_t maximumTransforms = 8;
constexpr std::size_t maximumMappingEntries = 64;
constexpr std::size_t maximumMappingBytes = 256;
constexpr std::size_t maximumArgumentBytes = 1024;

// Stores a pointer to the contained rule, which stays valid while the definition is unchanged.
void addOptional(std::vector<const ExtractionRule*>& rules, const std::optional<ExtractionRule>& rule) {
    if (rule) rules.push_back(&*rule);
}

// id and title are required; the optional rules follow in a fixed order.
void addMangaMapping(std::vector<const ExtractionRule*>& rules, const MangaMapping& mapping) {
    rules.push_back(&mapping.id);
    rules.push_back(&mapping.title);
    for (const auto* rule : {&mapping.alternativeTitles, &mapping.authors, &mapping.artists, &mapping.description,
                             &mapping.coverURL, &mapping.status, &mapping.tags, &mapping.contentRating,
                             &mapping.viewerHint, &mapping.publicationType, &mapping.aniListID,
                             &mapping.myAnimeListID, &mapping.latestChapterTitle, &mapping.latestChapterNumber,
                             &mapping.latestChapterDate})
        addOptional(rules, *rule);
}

void addSteps(std::vector<const ExtractionRule*>& rules,
              const std::optional<std::vector<RequestStepDefinition>>& steps) {
    if (!steps) return;
    // `extract` is ordered by key, so the fault reported within one step is reproducible.
    for (const auto& step : *steps)
        for (const auto& entry : step.extract) rules.push_back(&entry.second);
}

/// The rules of the mappings and steps in the order they are examined. The
/// script fallback's `imageURL` and the date rules are not among them.
std::vector<const ExtractionRule*> rulesOf(const DeclarativeSourceDefinition& definition) {
    std::vector<const ExtractionRule*> rules;
    // Only a capacity hint; the vector grows past it as needed.
    rules.reserve(64);
    addMangaMapping(rules, definition.search.manga);
    if (definition.latest) addMangaMapping(rules, definition.latest->manga);
    if (definition.updates) addMangaMapping(rules, definition.updates->manga);
    addMangaMapping(rules, definition.manga.manga);

    const auto& chapter = definition.chapters.chapter;
    rules.push_back(&chapter.id);
    rules.push_back(&chapter.language);
    for (const auto* rule : {&chapter.title, &chapter.chapterNumber, &chapter.volumeNumber, &chapter.scanlator,
                             &chapter.publishedAt, &chapter.externalURL, &chapter.skipWhenTrue})
        addOptional(rules, *rule);

    rules.push_back(&definition.pages.page.imageURL);

    addSteps(rules, definition.search.preflight);
    if (definition.latest) addSteps(rules, definition.latest->preflight);
    if (definition.updates) addSteps(rules, definition.updates->preflight);
    addSteps(rules, definition.manga.preflight);
    addSteps(rules, definition.chapters.preflight);
    addSteps(rules, definition.pages.preflight);
    return rules;
}

bool isComposed(const ExtractionRule& rule) { return rule.parts || rule.alternatives; }

/// Composed rules nest one level deep, at most eight rules per list.
void checkNesting(const ExtractionRule& rule) {
    // For example, 9 parts throws here, while 8 parts plus 8 alternatives passes this test and is
    // rejected later by the single-source check.
    if ((rule.parts && rule.parts->size() > maximumComposedRules) ||
        (rule.alternatives && rule.alternatives->size() > maximumComposedRules))
        throw Error(Error::Kind::invalidExtractionRule);
    for (const auto* nested : {&rule.parts, &rule.alternatives}) {
        if (!*nested) continue;
        for (const auto& inner : **nested)
            if (isComposed(inner)) throw Error(Error::Kind::invalidExtractionRule);
    }
}

/// Named and composed values: exactly one source, and a well-formed name.
void checkNamedValue(const ExtractionRule& rule, std::int64_t version) {
    // Plain path or constant rules skip this check.
    if (!rule.valueName && !isComposed(rule)) return;
    if (version < 4) throw Error::requiresSchema4("extraction");
    // For example, path plus valueName counts 2 and throws, while a rule with only parts counts 1
    // and passes.
    const int sources = int(rule.path.has_value()) + int(rule.constant.has_value()) + int(rule.valueName.has_value()) +
                        int(rule.parts.has_value()) + int(rule.alternatives.has_value());
    if (sources != 1) throw Error(Error::Kind::invalidExtractionRule);
    if (rule.valueName && !isValueName(*rule.valueName)) throw Error(Error::Kind::invalidExtractionRule);
}

void checkAttributeFallback(const ExtractionRule& rule, std::int64_t version) {
    if (!rule.attributes) return;
    if (version < 3) throw Error(Error::Kind::extractionRequiresSchema3);
    const auto& names = *rule.attributes;
    // A list excludes the single attribute and must hold 1 to 4 names.
    if (rule.attribute || names.empty() || names.size() > maximumAttributes)
        throw Error(Error::Kind::invalidAttributeFallback);
    // The pairwise test is quadratic, but the size check above caps it at 4 names.
    for (std::size_t i = 0; i < names.size(); ++i)
        for (std::size_t j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j]) throw Error(Error::Kind::invalidAttributeFallback);
    for (const auto& name : names)
        if (name.size() > maximumAttributeBytes || !isAttributeName(name))
            throw Error(Error::Kind::invalidAttributeFallback);
}

bool takesNoMapping(Kind kind) {
    switch (kind) {
        case Kind::trim:
        case Kind::lowercase:
        case Kind::uppercase:
        case Kind::prefix:
        case Kind::suffix:
        case Kind::replaceLiteral:
        case Kind::split:
        case Kind::join:
        case Kind::first:
            return true;
        default:
            return false;
    }
}

// Up to 64 entries, keys of 1 to 256 bytes and values of up to 256 bytes; an empty value is
// allowed.
bool mappingWithinBounds(const std::map<std::string, std::string>& mapping) {
    if (mapping.size() > maximumMappingEntries) return false;
    for (const auto& [key, value] : mapping)
        if (key.empty() || key.size() > maximumMappingBytes || value.size() > maximumMappingBytes) return false;
    return true;
}

/// Whether the fields the kind reads are there and the others are not.
bool fitsKind(const ExtractionTransform& transform) {
    const bool argument = transform.argument.has_value();
    const bool replacement = transform.replacement.has_value();
    const bool mapping = transform.mapping.has_value();
    switch (transform.kind) {
        case Kind::trim:
        case Kind::lowercase:
        case Kind::uppercase:
        case Kind::first:
            return !argument && !replacement;
        case Kind::prefix:
        case Kind::suffix:
        case Kind::split:
        case Kind::join:
            return argument && !replacement;
        case Kind::replaceLiteral:
            // The text to replace must be non-empty; an empty replacement is allowed.
            return argument && !transform.argument->empty() && replacement;
        case Kind::last:
        case Kind::extractNumber:
            return !argument && !replacement && !mapping;
        case Kind::mapValue:
        case Kind::mapAny:
            // Map kinds need a non-empty mapping and no argument.
            return !argument && mapping && !transform.mapping->empty();
        case Kind::stripHTML:
            return !argument && !replacement;
    }
    // Reached only for a kind value outside the enumerators listed above.
    return false;
}

void checkTransform(const ExtractionTransform& transform, std::int64_t version) {
    const auto kind = transform.kind;
    // The version gates come first, then the mapping bounds, then the field shape, then the sizes;
    // that order decides the reported fault.
    if ((kind == Kind::last || kind == Kind::extractNumber || kind == Kind::mapValue || kind == Kind::mapAny) &&
        version < 4)
        throw Error::requiresSchema4("transform");
    if (kind == Kind::stripHTML && version < 6) throw Error::requiresSchema6("transform.stripHTML");
    if (transform.mapping && (takesNoMapping(kind) || !mappingWithinBounds(*transform.mapping)))
        throw Error::invalidTransform(kind);
    if (!fitsKind(transform)) throw Error::invalidTransform(kind);
    // Argument and replacement are each at most 1,024 bytes.
    if ((transform.argument && transform.argument->size() > maximumArgumentBytes) ||
        (transform.replacement && transform.replacement->size() > maximumArgumentBytes))
        throw Error::invalidTransform(kind);
}

void checkTransforms(const ExtractionRule& rule, std::int64_t version) {
    const std::size_t count = rule.transforms ? rule.transforms->size() : 0;
    // Under schema 1 an empty or absent list passes, but any transform throws.
    if (version <= 1) {
        if (count > 0) throw Error(Error::Kind::transformsRequireSchema2);
        return;
    }
    // Nine transforms throw here, before any single transform is checked.
    if (count > maximumTransforms) throw Error::tooManyTransforms(static_cast<std::int64_t>(maximumTransforms));
    if (!rule.transforms) return;
    for (const auto& transform : *rule.transforms) checkTransform(transform, version);
}

}  // namespace

void validateExtractionRules(const DeclarativeSourceDefinition& definition) {
    const auto v = definition.schemaVersion;
    auto rules = rulesOf(definition);
    // Nesting is judged over every rule before any rule's own tests, so a
    // nesting fault anywhere wins over a version fault of an earlier rule.
    for (const auto* rule : rules) checkNesting(*rule);
    // The snapshot stops the loop at the top-level rules, so the appended nested rules are not
    // expanded again.
    const std::size_t topLevel = rules.size();
    for (std::size_t i = 0; i < topLevel; ++i) {
        // The pointer is copied out, so a reallocation of `rules` by push_back leaves it valid.
        const auto* rule = rules[i];
        for (const auto* nested : {&rule->parts, &rule->alternatives}) {
            if (!*nested) continue;
            for (const auto& inner : **nested) rules.push_back(&inner);
        }
    }
    for (const auto* rule : rules) {
        checkNamedValue(*rule, v);
        checkAttributeFallback(*rule, v);
        checkTransforms(*rule, v);
    }
    // Tested after all rule checks, so any rule fault is reported before this schema-3
    // requirement.
    if (definition.manga.preserveInputID && v <= 2) throw Error(Error::Kind::extractionRequiresSchema3);
}

}  // namespace karvel::definitionvalidation
