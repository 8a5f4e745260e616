/*
 * Gives edited source definitions to the definition validator through expectVerdicts and checks
 * the verdict text for features added in schema versions four to six. Each case gives a label, a
 * schema version, a Change that edits a DeclarativeSourceDefinition, and the expected verdict. The
 * helpers here build Changes for chapter date rules, filters, collections and the latest and
 * updates listings, so a case alters only what it tests. Many cases sit on both sides of a bound.
 * Several cases pair a version gate with a second fault to show which verdict is reported first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declarative/DeclarativeDefinitionValidatorTestSupport.h"

namespace karvel {
namespace {

using namespace karvel::testing;

// The locale defaults to none, so most cases supply only the format list.
DateParsingRule dateRule(std::vector<std::string> formats, std::optional<std::string> locale = std::nullopt) {
    return DateParsingRule{std::move(formats), std::move(locale)};
}

// Sets publishedAt and publishedAtDate together, because either one alone is reported as
// invalidDateParsing at version four. Cases built with this helper can therefore vary only the
// date rule.
Change publishedAt(DateParsingRule rule) {
    return [rule](DeclarativeSourceDefinition& d) {
        d.chapters.chapter.publishedAt = pathRule("date");
        d.chapters.chapter.publishedAtDate = rule;
    };
}

// Builds a filter with a fixed, non-empty title and the requested number of options, whose values
// are "0", "1" and so on. With the default arguments you get a text filter with no options, which
// the validator accepts.
SourceFilterDefinition filter(std::string id, SourceFilterDefinition::Kind kind = SourceFilterDefinition::Kind::text,
                              int options = 0) {
    SourceFilterDefinition definition;
    definition.id = std::move(id);
    definition.title = "Filter";
    definition.kind = kind;
    // Option values come from the loop index, so they are distinct. Every option title reads
    // "Option".
    for (int i = 0; i < options; ++i) definition.options.push_back({std::to_string(i), "Option"});
    return definition;
}

Change filters(std::vector<SourceFilterDefinition> list) {
    // Replaces the whole filter list. Even an empty list counts as present, so it is gated at
    // version three.
    return [list](DeclarativeSourceDefinition& d) { d.filters = list; };
}

/// One filter changed after it is made.
Change oneFilter(std::function<void(SourceFilterDefinition&)> change,
                 SourceFilterDefinition::Kind kind = SourceFilterDefinition::Kind::select) {
    // Starts from a single select filter called genre with one option, which passes at version
    // four. Any other verdict therefore comes from the edit the case applies.
    return [change, kind](DeclarativeSourceDefinition& d) {
        auto definition = filter("genre", kind, 1);
        change(definition);
        d.filters = {definition};
    };
}

// The fields after the id and title are left value-initialized.
CollectionDefinition collection(std::string id) { return CollectionDefinition{std::move(id), "Popular", {}, {}, {}}; }

Change oneCollection(std::function<void(CollectionDefinition&)> change) {
    return [change](DeclarativeSourceDefinition& d) {
        // Starts from one collection with id popular, which passes at version five. The case's
        // edit then decides the verdict.
        auto definition = collection("popular");
        change(definition);
        d.collections = {definition};
    };
}

// Defaulting to nullptr allows withLatest() to be called with no further edit.
Change withLatest(Change change = nullptr) {
    return [change](DeclarativeSourceDefinition& d) {
        // latest must hold a value before the inner change runs, because those changes write
        // through d.latest->.
        d.latest = listing(d);
        // When no change was given, the definition keeps only the added listing.
        if (change) change(d);
    };
}

Change withUpdates(Change change = nullptr) {
    return [change](DeclarativeSourceDefinition& d) {
        // Uses the same order as withLatest: updates is filled first so that the change can edit
        // it through d.updates->.
        d.updates = listing(d);
        if (change) change(d);
    };
}

// Each field here passes at version four but is reported as requiresSchema4 with its feature name
// at version three. publishedAt and publishedAtDate share the feature name publishedAt. The
// version gate is reported before a bound fault, such as a latest page size of zero.
TEST(DeclarativeDefinitionValidatorFeatures, GatesTheVersionFourFields) {
    expectVerdicts({
        {"latest at v3", 3, withLatest(), "requiresSchema4(feature: \"latest\")"},
        {"latest at v4", 4, withLatest(), "valid"},
        {"latest with bad page size at v3", 3, withLatest([](auto& d) { d.latest->pageSize = 0; }),
         "requiresSchema4(feature: \"latest\")"},
        {"publishedAtDate alone at v3", 3,
         [](auto& d) { d.chapters.chapter.publishedAtDate = dateRule({"iso8601"}); },
         "requiresSchema4(feature: \"publishedAt\")"},
        {"publishedAt alone at v3", 3, [](auto& d) { d.chapters.chapter.publishedAt = pathRule(); },
         "requiresSchema4(feature: \"publishedAt\")"},
        {"externalURL at v3", 3, [](auto& d) { d.chapters.chapter.externalURL = pathRule(); },
         "requiresSchema4(feature: \"externalURL\")"},
        {"search page size at v3", 3, [](auto& d) { d.search.pageSize = 20; }, "requiresSchema4(feature: \"pageSize\")"},
        {"filters at v3", 3, filters({}), "requiresSchema4(feature: \"filters\")"},
        {"viewerHint in search at v3", 3, [](auto& d) { d.search.manga.viewerHint = pathRule(); },
         "requiresSchema4(feature: \"viewerHint\")"},
        {"publicationType in manga at v3", 3, [](auto& d) { d.manga.manga.publicationType = pathRule(); },
         "requiresSchema4(feature: \"publicationType\")"},
        {"viewerHint in latest is not gated", 4, withLatest([](auto& d) { d.latest->manga.viewerHint = pathRule(); }),
         "valid"},
        {"the v4 fields at v4", 4,
         [](auto& d) {
             // All four gated fields set at once still pass at version four.
             d.chapters.chapter.externalURL = pathRule();
             d.search.manga.viewerHint = pathRule();
             d.manga.manga.publicationType = pathRule();
             d.search.pageSize = 20;
         },
         "valid"},
    });
}

// A date rule holds 1 to 4 formats, each 1 to 64 bytes; the validator checks the pattern's length,
// not its letters. The locale may be empty and is at most 32 bytes. Search and latest page sizes
// run from 1 to 500, yet -1 on the updates listing is still accepted.
TEST(DeclarativeDefinitionValidatorFeatures, BoundsTheChapterDateRuleAndPageSizes) {
    expectVerdicts({
        {"publishedAtDate alone at v4", 4,
         [](auto& d) { d.chapters.chapter.publishedAtDate = dateRule({"iso8601"}); }, "invalidDateParsing"},
        {"publishedAt alone at v4", 4, [](auto& d) { d.chapters.chapter.publishedAt = pathRule(); },
         "invalidDateParsing"},
        {"four formats", 4, publishedAt(dateRule({"iso8601", "unix", "yyyy-MM-dd", std::string(64, 'y')})), "valid"},
        {"five formats", 4, publishedAt(dateRule({"a", "b", "c", "d", "e"})), "invalidDateParsing"},
        {"no formats", 4, publishedAt(dateRule({})), "invalidDateParsing"},
        {"empty format", 4, publishedAt(dateRule({""})), "invalidDateParsing"},
        {"65-byte format", 4, publishedAt(dateRule({std::string(65, 'y')})), "invalidDateParsing"},
        {"32-byte locale", 4, publishedAt(dateRule({"iso8601"}, std::string(32, 'l'))), "valid"},
        {"33-byte locale", 4, publishedAt(dateRule({"iso8601"}, std::string(33, 'l'))), "invalidDateParsing"},
        {"empty locale", 4, publishedAt(dateRule({"iso8601"}, "")), "valid"},
        {"search page size 0", 4, [](auto& d) { d.search.pageSize = 0; }, "invalidPageSize"},
        {"search page size 1", 4, [](auto& d) { d.search.pageSize = 1; }, "valid"},
        {"search page size 501", 4, [](auto& d) { d.search.pageSize = 501; }, "invalidPageSize"},
        {"latest page size 0", 4, withLatest([](auto& d) { d.latest->pageSize = 0; }), "invalidPageSize"},
        {"latest page size 500", 4, withLatest([](auto& d) { d.latest->pageSize = 500; }), "valid"},
        {"latest page size 501", 4, withLatest([](auto& d) { d.latest->pageSize = 501; }), "invalidPageSize"},
        {"updates page size is free", 6, withUpdates([](auto& d) { d.updates->pageSize = -1; }), "valid"},
    });
}

// Filter rules: select needs at least one option, toggle passes with one option and fails with
// two, and text fails with any option. Ids must be unique, at most 64 bytes and free of characters
// such as '-'. Titles run from 1 to 128 bytes and a filter holds at most 256 options. Option
// titles must be non-empty and at most 128 bytes. Option values and defaults may be up to 256
// bytes, and a default need not name an existing option. isHidden set to true needs version five.
TEST(DeclarativeDefinitionValidatorFeatures, ChecksFilterDefinitions) {
    using FK = SourceFilterDefinition::Kind;
    std::vector<SourceFilterDefinition> sixteen, seventeen;
    // The index decides the list: i from 0 to 15 goes to sixteen, and only i = 16, with id f16,
    // goes to seventeen.
    for (int i = 0; i < 17; ++i) (i < 16 ? sixteen : seventeen).push_back(filter("f" + std::to_string(i)));
    // Prepending f0 to f15 leaves seventeen holding 17 distinct ids, so only the count, one past
    // the limit of 16, can fail it.
    seventeen.insert(seventeen.begin(), sixteen.begin(), sixteen.end());
    expectVerdicts({
        {"empty list at v4", 4, filters({}), "valid"},
        {"16 filters", 4, filters(sixteen), "valid"},
        {"17 filters", 4, filters(seventeen), "invalidFilterDefinition"},
        {"select without options", 4, filters({filter("genre", FK::select, 0)}), "invalidFilterDefinition"},
        {"select with options", 4, filters({filter("genre", FK::select, 3)}), "valid"},
        {"toggle with two options", 4, filters({filter("adult", FK::toggle, 2)}), "invalidFilterDefinition"},
        {"toggle with one option", 4, filters({filter("adult", FK::toggle, 1)}), "valid"},
        {"text with one option", 4, filters({filter("author", FK::text, 1)}), "invalidFilterDefinition"},
        {"bad id", 4, filters({filter("genre-list")}), "invalidFilterDefinition"},
        {"64-byte id", 4, filters({filter(std::string(64, 'g'))}), "valid"},
        {"65-byte id", 4, filters({filter(std::string(65, 'g'))}), "invalidFilterDefinition"},
        {"repeated id", 4, filters({filter("genre"), filter("genre")}), "invalidFilterDefinition"},
        {"empty title", 4, oneFilter([](auto& f) { f.title = ""; }), "invalidFilterDefinition"},
        {"128-byte title", 4, oneFilter([](auto& f) { f.title = std::string(128, 't'); }), "valid"},
        {"129-byte title", 4, oneFilter([](auto& f) { f.title = std::string(129, 't'); }),
         "invalidFilterDefinition"},
        {"256 options", 4, oneFilter([](auto& f) { f.options.resize(256, {"v", "Option"}); }), "valid"},
        {"257 options", 4, oneFilter([](auto& f) { f.options.resize(257, {"v", "Option"}); }),
         "invalidFilterDefinition"},
        {"option without title", 4, oneFilter([](auto& f) { f.options[0].title = ""; }), "invalidFilterDefinition"},
        {"option with 129-byte title", 4, oneFilter([](auto& f) { f.options[0].title = std::string(129, 't'); }),
         "invalidFilterDefinition"},
        {"option with empty value", 4, oneFilter([](auto& f) { f.options[0].value = ""; }), "valid"},
        {"option with 257-byte value", 4, oneFilter([](auto& f) { f.options[0].value = std::string(257, 'v'); }),
         "invalidFilterDefinition"},
        {"256-byte default", 4, oneFilter([](auto& f) { f.defaultValue = std::string(256, 'v'); }), "valid"},
        {"257-byte default", 4, oneFilter([](auto& f) { f.defaultValue = std::string(257, 'v'); }),
         "invalidFilterDefinition"},
        {"default naming no option", 4, oneFilter([](auto& f) { f.defaultValue = "missing"; }), "valid"},
        {"hidden at v4", 4, oneFilter([](auto& f) { f.isHidden = true; }),
         "requiresSchema5(feature: \"filters.isHidden\")"},
        {"not hidden at v4", 4, oneFilter([](auto& f) { f.isHidden = false; }), "valid"},
        {"hidden at v5", 5, oneFilter([](auto& f) { f.isHidden = true; }), "valid"},
        // Phase 5 judges the filter before phase 6 looks at isHidden.
        {"hidden and broken at v4", 4,
         oneFilter([](auto& f) {
             f.isHidden = true;
             f.title = "";
         }),
         "invalidFilterDefinition"},
    });
}

// Collections need version five even when the list is empty, and at most eight are allowed. Each
// collection needs a unique id of at most 64 bytes that does not start with '_'. Its title runs 1
// to 64 bytes and its query at most 256 bytes. It may have up to 16 filter entries, whose keys
// reject spaces and whose values stop at 256 bytes. usesLatest is accepted only when latest is
// set.
TEST(DeclarativeDefinitionValidatorFeatures, ChecksCollections) {
    std::vector<CollectionDefinition> eight, nine;
    // Uses the same split as the filters: c0 to c7 go into eight and c8 goes into nine, then eight
    // is prepended so nine holds nine distinct ids.
    for (int i = 0; i < 9; ++i) (i < 8 ? eight : nine).push_back(collection("c" + std::to_string(i)));
    nine.insert(nine.begin(), eight.begin(), eight.end());
    std::map<std::string, std::string> sixteenFilters, seventeenFilters;
    // Keys f0 to f15 go into sixteenFilters and only f16 into seventeenFilters.
    for (int i = 0; i < 17; ++i) (i < 16 ? sixteenFilters : seventeenFilters)["f" + std::to_string(i)] = "v";
    // None of the sixteen keys collides with f16, so the map ends with 17 keys and only the count
    // is over the limit.
    seventeenFilters.insert(sixteenFilters.begin(), sixteenFilters.end());
    const auto collections = [](std::vector<CollectionDefinition> list) {
        // Replaces the whole collection list, so an empty vector still counts as present.
        return [list](DeclarativeSourceDefinition& d) { d.collections = list; };
    };
    expectVerdicts({
        {"empty list at v4", 4, collections({}), "requiresSchema5(feature: \"collections\")"},
        {"empty list at v5", 5, collections({}), "valid"},
        {"eight", 5, collections(eight), "valid"},
        {"nine", 5, collections(nine), "invalidCollection"},
        {"bad id", 5, collections({collection("_popular")}), "invalidCollection"},
        {"65-byte id", 5, collections({collection(std::string(65, 'c'))}), "invalidCollection"},
        {"repeated id", 5, collections({collection("a"), collection("a")}), "invalidCollection"},
        {"empty title", 5, oneCollection([](auto& c) { c.title = ""; }), "invalidCollection"},
        {"64-byte title", 5, oneCollection([](auto& c) { c.title = std::string(64, 't'); }), "valid"},
        {"65-byte title", 5, oneCollection([](auto& c) { c.title = std::string(65, 't'); }), "invalidCollection"},
        {"256-byte query", 5, oneCollection([](auto& c) { c.query = std::string(256, 'q'); }), "valid"},
        {"257-byte query", 5, oneCollection([](auto& c) { c.query = std::string(257, 'q'); }), "invalidCollection"},
        {"16 filters", 5, oneCollection([&](auto& c) { c.filters = sixteenFilters; }), "valid"},
        {"17 filters", 5, oneCollection([&](auto& c) { c.filters = seventeenFilters; }), "invalidCollection"},
        {"bad filter key", 5, oneCollection([](auto& c) { c.filters = std::map<std::string, std::string>{{"a b", ""}}; }),
         "invalidCollection"},
        {"257-byte filter value", 5,
         oneCollection([](auto& c) { c.filters = std::map<std::string, std::string>{{"a", std::string(257, 'v')}}; }),
         "invalidCollection"},
        {"usesLatest without latest", 5, oneCollection([](auto& c) { c.usesLatest = true; }), "invalidCollection"},
        {"usesLatest false", 5, oneCollection([](auto& c) { c.usesLatest = false; }), "valid"},
        {"usesLatest with latest", 5,
         [](auto& d) {
             // latest is set first, so a collection that uses it has a listing to refer to.
             d.latest = listing(d);
             d.collections = {CollectionDefinition{"recent", "Recent", {}, {}, true}};
         },
         "valid"},
    });
}

// The updates listing needs version six. A browse endpoint on updates, or an htmlField on an
// html-format updates listing, is invalidEndpoint, but at version five the version gate is
// reported instead. An empty htmlField passes here, while pages.htmlField rejects empty text.
TEST(DeclarativeDefinitionValidatorFeatures, GatesTheUpdatesListing) {
    // This verdict reuses the requiresSchema6 form with an explanatory feature text. It is
    // reported both at version one with no listings and at version six when only updates is
    // present.
    const char* const needsBoth = "requiresSchema6(feature: \"updatesRequireLatest needs both updates and latest\")";
    expectVerdicts({
        {"flag alone at v1", 1, [](auto& d) { d.updatesRequireLatest = true; }, needsBoth},
        {"flag with updates only at v6", 6, withUpdates([](auto& d) { d.updatesRequireLatest = true; }), needsBoth},
        {"flag with both at v6", 6,
         withUpdates([](auto& d) {
             // With both listings present, the flag is accepted.
             d.latest = listing(d);
             d.updatesRequireLatest = true;
         }),
         "valid"},
        {"flag false", 1, [](auto& d) { d.updatesRequireLatest = false; }, "valid"},
        {"sort flag has no gate", 1, [](auto& d) { d.updatesSortByChapterDate = true; }, "valid"},
        {"updates at v5", 5, withUpdates(), "requiresSchema6(feature: \"updates\")"},
        {"updates with browse endpoint at v5", 5,
         withUpdates([](auto& d) { d.updates->browseEndpoint = urlEndpoint(); }),
         "requiresSchema6(feature: \"updates\")"},
        {"updates at v6", 6, withUpdates(), "valid"},
        {"updates with browse endpoint", 6, withUpdates([](auto& d) { d.updates->browseEndpoint = urlEndpoint(); }),
         "invalidEndpoint"},
        {"updates with htmlField on html", 6,
         withUpdates([](auto& d) {
             d.updates->format = DocumentFormat::html;
             d.updates->htmlField = "body";
         }),
         "invalidEndpoint"},
        {"updates with htmlField on json", 6, withUpdates([](auto& d) { d.updates->htmlField = ""; }), "valid"},
    });
}

// The latestChapter fields in the search, manga and latest mappings share one schema-6 gate. A
// latestChapterDate without its format is invalidExtractionRule at six, but the gate is reported
// at five. A format on its own, even with no formats in it, passes at version one. browseRecords
// without browseEndpoint is invalidEndpoint at any version. filterTitleByQuery is gated even when
// false, unlike filters.isHidden.
TEST(DeclarativeDefinitionValidatorFeatures, GatesTheVersionSixOperationFeatures) {
    expectVerdicts({
        {"latestChapterDate without format at v6", 6,
         [](auto& d) { d.search.manga.latestChapterDate = pathRule(); }, "invalidExtractionRule"},
        {"latestChapterDate without format at v5", 5,
         [](auto& d) { d.search.manga.latestChapterDate = pathRule(); }, "requiresSchema6(feature: \"latestChapter\")"},
        {"latestChapterTitle at v5", 5, [](auto& d) { d.manga.manga.latestChapterTitle = pathRule(); },
         "requiresSchema6(feature: \"latestChapter\")"},
        {"latestChapterNumber in latest at v5", 5,
         withLatest([](auto& d) { d.latest->manga.latestChapterNumber = pathRule(); }),
         "requiresSchema6(feature: \"latestChapter\")"},
        {"latestChapterDate with format", 6,
         [](auto& d) {
             // Adding the format is what lets latestChapterDate pass at version six.
             d.manga.manga.latestChapterDate = pathRule();
             d.manga.manga.latestChapterDateFormat = dateRule({"iso8601"});
         },
         "valid"},
        {"format alone at v1", 1, [](auto& d) { d.manga.manga.latestChapterDateFormat = dateRule({}); }, "valid"},
        {"skipWhenTrue at v5", 5, [](auto& d) { d.chapters.chapter.skipWhenTrue = pathRule(); },
         "requiresSchema6(feature: \"chapters.skipWhenTrue\")"},
        {"skipWhenTrue at v6", 6, [](auto& d) { d.chapters.chapter.skipWhenTrue = pathRule(); }, "valid"},
        {"browseRecords without browseEndpoint in latest", 6,
         withLatest([](auto& d) { d.latest->browseRecords = "items"; }), "invalidEndpoint"},
        {"browseRecords without browseEndpoint in search at v1", 1, [](auto& d) { d.search.browseRecords = "items"; },
         "invalidEndpoint"},
        {"browseEndpoint at v5", 5, [](auto& d) { d.search.browseEndpoint = urlEndpoint(); },
         "requiresSchema6(feature: \"search.browseEndpoint\")"},
        {"latest browseEndpoint at v5", 5, withLatest([](auto& d) { d.latest->browseEndpoint = urlEndpoint(); }),
         "requiresSchema6(feature: \"search.browseEndpoint\")"},
        {"browseEndpoint without browseRecords at v6", 6, [](auto& d) { d.search.browseEndpoint = urlEndpoint(); },
         "valid"},
        {"filterTitleByQuery false at v5", 5, [](auto& d) { d.search.filterTitleByQuery = false; },
         "requiresSchema6(feature: \"search.filterTitleByQuery\")"},
        {"latest filterTitleByQuery at v5", 5, withLatest([](auto& d) { d.latest->filterTitleByQuery = true; }),
         "requiresSchema6(feature: \"search.filterTitleByQuery\")"},
        {"filterTitleByQuery at v6", 6, [](auto& d) { d.search.filterTitleByQuery = true; }, "valid"},
    });
}

// htmlField needs version six. It is allowed on a json-format search but is invalidExtractionRule
// on an html-format search or latest listing. pages.htmlField runs from 1 to 256 bytes. The script
// fallback needs version six, a marker of 2 to 64 bytes and a records path of 1 to 256 bytes.
// Chapter paging needs version six once either value is set. maximumPages needs pageSize, pageSize
// runs from 1 to 500 and maximumPages from 1 to 20.
TEST(DeclarativeDefinitionValidatorFeatures, ChecksHTMLFieldsScriptPagesAndChapterPaging) {
    // records defaults to a valid path, so a case can vary the marker alone. The fallback's value
    // rule is a plain path rule.
    const auto script = [](std::string marker, std::string records = "sources.0.images") {
        return [marker, records](DeclarativeSourceDefinition& d) {
            d.pages.scriptFallback = ScriptJSONPages{marker, records, pathRule()};
        };
    };
    // Passing nullopt for either argument leaves that chapter paging field unset.
    const auto paging = [](std::optional<std::int64_t> pageSize, std::optional<std::int64_t> maximumPages) {
        return [pageSize, maximumPages](DeclarativeSourceDefinition& d) {
            d.chapters.pageSize = pageSize;
            d.chapters.maximumPages = maximumPages;
        };
    };
    expectVerdicts({
        {"htmlField at v5", 5, [](auto& d) { d.search.htmlField = "html"; }, "requiresSchema6(feature: \"htmlField\")"},
        {"htmlField on json search", 6, [](auto& d) { d.search.htmlField = "html"; }, "valid"},
        {"htmlField on html search", 6,
         [](auto& d) {
             d.search.format = DocumentFormat::html;
             d.search.htmlField = "html";
         },
         "invalidExtractionRule"},
        {"empty htmlField", 6, [](auto& d) { d.pages.htmlField = ""; }, "invalidExtractionRule"},
        {"256-byte htmlField", 6, [](auto& d) { d.pages.htmlField = std::string(256, 'h'); }, "valid"},
        {"257-byte htmlField", 6, [](auto& d) { d.pages.htmlField = std::string(257, 'h'); }, "invalidExtractionRule"},
        {"htmlField on html latest", 6,
         withLatest([](auto& d) {
             d.latest->format = DocumentFormat::html;
             d.latest->htmlField = "html";
         }),
         "invalidExtractionRule"},
        {"script fallback at v5", 5, script("run("), "requiresSchema6(feature: \"pages.scriptFallback\")"},
        {"1-byte marker", 6, script("("), "invalidExtractionRule"},
        {"2-byte marker", 6, script("r("), "valid"},
        {"64-byte marker", 6, script(std::string(64, 'm')), "valid"},
        {"65-byte marker", 6, script(std::string(65, 'm')), "invalidExtractionRule"},
        {"empty records", 6, script("run(", ""), "invalidExtractionRule"},
        {"257-byte records", 6, script("run(", std::string(257, 'r')), "invalidExtractionRule"},
        {"chapter paging at v5", 5, paging(20, std::nullopt), "requiresSchema6(feature: \"chapters.pageSize\")"},
        {"maximumPages alone at v5", 5, paging(std::nullopt, 2), "requiresSchema6(feature: \"chapters.pageSize\")"},
        {"maximumPages without pageSize", 6, paging(std::nullopt, 2), "invalidPageSize"},
        {"pageSize 500, maximumPages 20", 6, paging(500, 20), "valid"},
        {"pageSize alone", 6, paging(1, std::nullopt), "valid"},
        {"pageSize 0", 6, paging(0, std::nullopt), "invalidPageSize"},
        {"pageSize 501", 6, paging(501, 20), "invalidPageSize"},
        {"maximumPages 21", 6, paging(500, 21), "invalidPageSize"},
        {"maximumPages 0", 6, paging(500, 0), "invalidPageSize"},
    });
}

}  // namespace
}  // namespace karvel
