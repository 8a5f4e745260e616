/*
 * Checks how the definition validator judges extraction rules: named and composed values,
 * attribute fallbacks, transform lists and their arguments, which rules in a definition get
 * visited, and the order in which faults are reported. Cases go through expectVerdicts, each with
 * a schema version, a Change that edits the definition, and the expected verdict text. Several
 * cases plant two faults. They show that nesting faults come before version faults, earlier rules
 * before later ones, and step outputs in name order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declarative/DeclarativeDefinitionValidatorTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;
using K = ExtractionTransformKind;

// Builds a rule whose only content is `count` copies of pathRule() as parts. Eight parts pass and
// nine fail.
ExtractionRule withParts(int count) {
    ExtractionRule rule;
    rule.parts = std::vector<ExtractionRule>(count, pathRule());
    return rule;
}

/// Sets the title rule of the search mapping.
Change title(ExtractionRule rule) {
    // Replaces the whole title rule, whereas transforms below changes only the title's transform
    // list.
    return [rule](DeclarativeSourceDefinition& d) { d.search.manga.title = rule; };
}

/// Gives the search title rule these transforms.
Change transforms(std::vector<ExtractionTransform> list) {
    return [list](DeclarativeSourceDefinition& d) { d.search.manga.title.transforms = list; };
}

Change attributes(std::vector<std::string> list) {
    // Writes the attribute fallback list of the chapter id rule.
    return [list](DeclarativeSourceDefinition& d) { d.chapters.chapter.id.attributes = list; };
}

std::string invalidTransform(const char* kind) {
    // For example, "trim" gives invalidTransform(DocumentParsing.ExtractionTransformKind.trim).
    return std::string("invalidTransform(DocumentParsing.ExtractionTransformKind.") + kind + ")";
}

// A path together with valueName fails at version four but is gated at version three, so that
// pairing is judged after the version. The nested cases fail even at version three. A valueName
// starting with a digit fails. Parts and alternatives each stop at eight, and a constant cannot
// sit beside parts.
TEST(DeclarativeDefinitionValidatorRules, ChecksNamedAndComposedValues) {
    ExtractionRule pathAndName = pathRule();
    pathAndName.valueName = "token";
    ExtractionRule named;
    named.valueName = "token";
    ExtractionRule badName;
    badName.valueName = "1token";
    ExtractionRule emptyParts;
    // emplace gives parts an empty vector, which passes at the top level. An empty alternatives
    // list nested inside parts fails.
    emptyParts.parts.emplace();
    ExtractionRule nestedParts;
    // Alternatives that hold a rule with parts is a nesting fault, even when that rule has only
    // one part.
    nestedParts.alternatives = {pathRule(), withParts(1)};
    ExtractionRule nestedEmpty;
    nestedEmpty.parts = {pathRule(), ExtractionRule{.alternatives = std::vector<ExtractionRule>{}}};
    ExtractionRule nestedBadName;
    nestedBadName.alternatives = {pathRule(), badName};
    ExtractionRule pathAndConstant = pathRule();
    pathAndConstant.constant = "c";
    ExtractionRule constantAndParts = withParts(2);
    constantAndParts.constant = "c";
    ExtractionRule nineAlternatives;
    nineAlternatives.alternatives = std::vector<ExtractionRule>(9, pathRule());

    expectVerdicts({
        {"path and valueName at v3", 3, title(pathAndName), "requiresSchema4(feature: \"extraction\")"},
        {"path and valueName at v4", 4, title(pathAndName), "invalidExtractionRule"},
        {"valueName only", 4, title(named), "valid"},
        {"bad valueName", 4, title(badName), "invalidExtractionRule"},
        {"8 parts", 4, title(withParts(8)), "valid"},
        {"9 parts", 4, title(withParts(9)), "invalidExtractionRule"},
        {"9 alternatives", 4, title(nineAlternatives), "invalidExtractionRule"},
        {"empty parts", 4, title(emptyParts), "valid"},
        {"constant and parts", 4, title(constantAndParts), "invalidExtractionRule"},
        // Nesting is judged before any version.
        {"parts inside alternatives at v3", 3, title(nestedParts), "invalidExtractionRule"},
        {"empty alternatives inside parts", 4, title(nestedEmpty), "invalidExtractionRule"},
        {"nested bad valueName", 4, title(nestedBadName), "invalidExtractionRule"},
        // Without a named or composed value, sources are not counted.
        {"path and constant", 1, title(pathAndConstant), "valid"},
        {"no source at all", 1, title(ExtractionRule{}), "valid"},
    });
}

// Attribute fallbacks need version three. The list holds 1 to 4 distinct names of at most 64
// bytes. A name may use letters, digits, '_', ':', '.' and '-'; a leading digit fails, while a
// leading '_' or ':' passes. Setting attribute as well as the list is rejected.
TEST(DeclarativeDefinitionValidatorRules, ChecksAttributeFallbacks) {
    expectVerdicts({
        {"two names at v2", 2, attributes({"data-src", "src"}), "extractionRequiresSchema3"},
        {"two names at v3", 3, attributes({"data-src", "src"}), "valid"},
        {"names of every allowed character", 3, attributes({"_a:b.c-d9", ":x"}), "valid"},
        {"empty list", 3, attributes({}), "invalidAttributeFallback"},
        {"four names", 3, attributes({"a", "b", "c", "d"}), "valid"},
        {"five names", 3, attributes({"a", "b", "c", "d", "e"}), "invalidAttributeFallback"},
        {"repeated name", 3, attributes({"src", "src"}), "invalidAttributeFallback"},
        {"name with a space", 3, attributes({"data src"}), "invalidAttributeFallback"},
        {"empty name", 3, attributes({""}), "invalidAttributeFallback"},
        {"name starting with a digit", 3, attributes({"1src"}), "invalidAttributeFallback"},
        {"64-byte name", 3, attributes({std::string(64, 'a')}), "valid"},
        {"65-byte name", 3, attributes({std::string(65, 'a')}), "invalidAttributeFallback"},
        {"with attribute", 3,
         [](auto& d) {
             // The fallback list and a single attribute on the same rule are reported as
             // invalidAttributeFallback.
             d.chapters.chapter.id.attributes = std::vector<std::string>{"src"};
             d.chapters.chapter.id.attribute = "href";
         },
         "invalidAttributeFallback"},
    });
}

// A non-empty list needs version two, while an empty list passes at version one; at most eight
// transforms are allowed. trim takes no argument, replacement or mapping, and first takes no
// replacement. prefix needs an argument, which may be empty, and join takes no replacement.
// replaceLiteral needs a non-empty argument and a replacement, which may be empty. Arguments and
// replacements stop at 1024 bytes. Every transform in the list is judged, not only the first.
TEST(DeclarativeDefinitionValidatorRules, BoundsTransforms) {
    const std::vector<ExtractionTransform> eightTrims(8, transform(K::trim));
    const std::vector<ExtractionTransform> nineTrims(9, transform(K::trim));
    expectVerdicts({
        {"v1, empty list", 1, transforms({}), "valid"},
        {"v1, one trim", 1, transforms({transform(K::trim)}), "transformsRequireSchema2"},
        {"v2, eight trims", 2, transforms(eightTrims), "valid"},
        {"v2, nine trims", 2, transforms(nineTrims), "tooManyTransforms(maximum: 8)"},
        {"every version-2 kind", 2,
         transforms({transform(K::trim), transform(K::lowercase), transform(K::uppercase), transform(K::prefix, "a"),
                     transform(K::suffix, "b"), transform(K::replaceLiteral, "a", "b"), transform(K::split, ","),
                     transform(K::join, ",")}),
         "valid"},
        {"first", 2, transforms({transform(K::first)}), "valid"},
        {"trim with argument", 2, transforms({transform(K::trim, "x")}), invalidTransform("trim")},
        {"first with replacement", 2, transforms({transform(K::first, std::nullopt, "x")}),
         invalidTransform("first")},
        {"trim with mapping", 2, transforms({transform(K::trim, std::nullopt, std::nullopt, mapping(1))}),
         invalidTransform("trim")},
        {"prefix with empty argument", 2, transforms({transform(K::prefix, "")}), "valid"},
        {"prefix without argument", 2, transforms({transform(K::prefix)}), invalidTransform("prefix")},
        {"join with replacement", 2, transforms({transform(K::join, ",", "x")}), invalidTransform("join")},
        {"replaceLiteral with empty argument", 2, transforms({transform(K::replaceLiteral, "", "b")}),
         invalidTransform("replaceLiteral")},
        {"replaceLiteral with empty replacement", 2, transforms({transform(K::replaceLiteral, "a", "")}), "valid"},
        {"replaceLiteral without replacement", 2, transforms({transform(K::replaceLiteral, "a")}),
         invalidTransform("replaceLiteral")},
        {"1024-byte argument", 2, transforms({transform(K::prefix, std::string(1024, 'a'))}), "valid"},
        {"1025-byte argument", 2, transforms({transform(K::prefix, std::string(1025, 'a'))}),
         invalidTransform("prefix")},
        {"1025-byte replacement", 2, transforms({transform(K::replaceLiteral, "a", std::string(1025, 'b'))}),
         invalidTransform("replaceLiteral")},
        {"the second transform is judged too", 2, transforms({transform(K::trim), transform(K::split)}),
         invalidTransform("split")},
    });
}

// last, extractNumber and mapAny share one schema-4 gate, reported before their argument checks.
// mapValue needs a mapping of 1 to 64 entries, with non-empty keys and possibly empty values, each
// at most 256 bytes. mapValue rejects an argument but accepts a replacement. stripHTML needs
// version six, rejects any argument even an empty one, and accepts a mapping of up to 64 entries.
TEST(DeclarativeDefinitionValidatorRules, GatesAndBoundsTheNewerTransforms) {
    const auto map = [](std::map<std::string, std::string> entries) {
        // Builds a mapValue transform that carries only the given mapping.
        return transform(K::mapValue, std::nullopt, std::nullopt, std::move(entries));
    };
    expectVerdicts({
        {"last at v3", 3, transforms({transform(K::last)}), "requiresSchema4(feature: \"transform\")"},
        {"last with argument at v3", 3, transforms({transform(K::last, "x")}),
         "requiresSchema4(feature: \"transform\")"},
        {"last with argument at v4", 4, transforms({transform(K::last, "x")}), invalidTransform("last")},
        {"last at v4", 4, transforms({transform(K::last), transform(K::extractNumber)}), "valid"},
        {"extractNumber with mapping", 4,
         transforms({transform(K::extractNumber, std::nullopt, std::nullopt, mapping(1))}),
         invalidTransform("extractNumber")},
        {"mapAny at v3", 3, transforms({transform(K::mapAny, std::nullopt, std::nullopt, mapping(1))}),
         "requiresSchema4(feature: \"transform\")"},
        {"mapValue with one entry", 4, transforms({map(mapping(1))}), "valid"},
        {"mapValue with a replacement", 4,
         transforms({transform(K::mapValue, std::nullopt, "ignored", mapping(1))}), "valid"},
        {"mapValue with argument", 4, transforms({transform(K::mapValue, "x", std::nullopt, mapping(1))}),
         invalidTransform("mapValue")},
        {"mapValue without mapping", 4, transforms({transform(K::mapValue)}), invalidTransform("mapValue")},
        {"mapValue with empty mapping", 4, transforms({map({})}), invalidTransform("mapValue")},
        {"mapValue with 65 entries", 4, transforms({map(mapping(65))}), invalidTransform("mapValue")},
        {"mapValue with an empty key", 4, transforms({map({{"", "x"}})}), invalidTransform("mapValue")},
        {"mapValue with an empty value", 4, transforms({map({{"x", ""}})}), "valid"},
        {"mapValue with 64 entries of 256 bytes", 4, transforms({map(mapping(64, 256))}), "valid"},
        {"mapValue with a 257-byte key", 4, transforms({map({{std::string(257, 'k'), "v"}})}),
         invalidTransform("mapValue")},
        {"mapValue with a 257-byte value", 4, transforms({map({{"k", std::string(257, 'v')}})}),
         invalidTransform("mapValue")},
        {"stripHTML at v5", 5, transforms({transform(K::stripHTML)}),
         "requiresSchema6(feature: \"transform.stripHTML\")"},
        {"stripHTML at v6", 6, transforms({transform(K::stripHTML)}), "valid"},
        {"stripHTML with 64 entries", 6,
         transforms({transform(K::stripHTML, std::nullopt, std::nullopt, mapping(64, 256))}), "valid"},
        {"stripHTML with 65 entries", 6,
         transforms({transform(K::stripHTML, std::nullopt, std::nullopt, mapping(65))}),
         invalidTransform("stripHTML")},
        {"stripHTML with argument", 6, transforms({transform(K::stripHTML, "")}), invalidTransform("stripHTML")},
    });
}

TEST(DeclarativeDefinitionValidatorRules, ExaminesEveryRuleInItsOrder) {
    // Each call returns a fresh rule whose only fault is trim with an argument. Wherever it is
    // placed, the verdict is invalidTransform for trim.
    const auto trimWithArgument = [] {
        ExtractionRule rule = pathRule();
        rule.transforms = {transform(K::trim, "x")};
        return rule;
    };
    ExtractionRule nineTransforms = pathRule();
    // Nine trims is one past the limit, so this rule alone would give tooManyTransforms.
    nineTransforms.transforms = std::vector<ExtractionTransform>(9, transform(K::trim));
    ExtractionRule attributesRule = pathRule();
    // At version two, this attribute list alone would be gated as extractionRequiresSchema3.
    attributesRule.attributes = std::vector<std::string>{"src"};

    expectVerdicts({
        {"optional manga rule", 2, [&](auto& d) { d.manga.manga.tags = trimWithArgument(); }, invalidTransform("trim")},
        {"latest chapter rule", 6,
         [&](auto& d) {
             d.manga.manga.latestChapterDate = trimWithArgument();
             // The format is set so that the missing-format fault of latestChapterDate does not
             // hide the transform fault.
             d.manga.manga.latestChapterDateFormat = DateParsingRule{{"iso8601"}, std::nullopt};
         },
         invalidTransform("trim")},
        {"chapter rule", 2, [&](auto& d) { d.chapters.chapter.scanlator = trimWithArgument(); },
         invalidTransform("trim")},
        {"skipWhenTrue rule", 6, [&](auto& d) { d.chapters.chapter.skipWhenTrue = trimWithArgument(); },
         invalidTransform("trim")},
        {"page rule", 2, [&](auto& d) { d.pages.page.imageURL = trimWithArgument(); }, invalidTransform("trim")},
        {"step output rule", 2,
         [&](auto& d) {
             d.chapters.preflight = {step("s", {"a"})};
             // The step's output named a is then given the faulty rule through its extract map.
             d.chapters.preflight->front().extract["a"] = trimWithArgument();
         },
         invalidTransform("trim")},
        {"updates mapping rule", 6,
         [&](auto& d) {
             d.updates = listing(d);
             d.updates->manga.coverURL = trimWithArgument();
         },
         invalidTransform("trim")},
        {"rule nested in parts", 4,
         [&](auto& d) {
             // Resetting the title first leaves parts as its only content, so the nested rule's
             // fault is the one reported.
             d.search.manga.title = ExtractionRule{};
             d.search.manga.title.parts = std::vector<ExtractionRule>{pathRule(), trimWithArgument()};
         },
         invalidTransform("trim")},
        // The script fallback's rule is not bounded by this phase.
        {"nine transforms on the script fallback", 6,
         [&](auto& d) { d.pages.scriptFallback = ScriptJSONPages{"run(", "sources.0.images", nineTransforms}; },
         "valid"},
        // Search mapping before the page mapping.
        {"earlier rule first", 2,
         [&](auto& d) {
             // On its own this would give tooManyTransforms, but the fault in the search id is
             // reported instead.
             d.pages.page.imageURL = nineTransforms;
             d.search.manga.id = trimWithArgument();
         },
         invalidTransform("trim")},
        // A nesting fault anywhere comes before a version fault of an earlier rule.
        {"nesting before versions", 2,
         [&](auto& d) {
             // On its own at version two this would give extractionRequiresSchema3, but the nine
             // parts in the page rule are reported instead.
             d.search.manga.id = attributesRule;
             d.pages.page.imageURL = withParts(9);
         },
         "invalidExtractionRule"},
        // Within one rule, named values come before attributes and transforms.
        {"tests in order within a rule", 3,
         [&](auto& d) {
             // The rule carries three faults: a trim argument, an empty attribute list and a named
             // value at version three. The gate for the named value wins.
             ExtractionRule rule = trimWithArgument();
             rule.attributes = std::vector<std::string>{};
             rule.valueName = "v";
             d.search.manga.id = rule;
         },
         "requiresSchema4(feature: \"extraction\")"},
        // Step outputs are examined in ascending order of their names.
        {"step outputs in key order", 4,
         [&](auto& d) {
             d.search.preflight = {step("s", {"a", "b"})};
             // "a" sorts before "b", so the nine transforms give tooManyTransforms before b's
             // invalid trim is reached.
             d.search.preflight->front().extract["a"] = nineTransforms;
             d.search.preflight->front().extract["b"] = trimWithArgument();
         },
         "tooManyTransforms(maximum: 8)"},
    });
}

// preserveInputID set to true needs version three. Its gate is checked only after every rule, so a
// transform fault in the page rule is reported first.
TEST(DeclarativeDefinitionValidatorRules, GatesPreserveInputIDAfterEveryRule) {
    expectVerdicts({
        {"v2", 2, [](auto& d) { d.manga.preserveInputID = true; }, "extractionRequiresSchema3"},
        {"v3", 3, [](auto& d) { d.manga.preserveInputID = true; }, "valid"},
        {"false at v1", 1, [](auto& d) { d.manga.preserveInputID = false; }, "valid"},
        {"a faulty rule first", 2,
         [](auto& d) {
             d.manga.preserveInputID = true;
             d.pages.page.imageURL.transforms = {transform(K::trim, "x")};
         },
         invalidTransform("trim")},
    });
}

}  // namespace
}  // namespace karvel
