/*
 * Runs the chapters operation. `fetchChapterPage` makes one request using the mangaID, page and
 * offset values, parses the body, selects records and maps each one. `runChaptersOperation`
 * requests pages in a loop when `pageSize` is set. Each page reports its raw record count and
 * record ids, so the loop can stop on a short page or on a page that adds no new id, even when
 * records were skipped or failed. Chapters are deduplicated by id across pages, and the first one
 * seen is kept.
 */
#include "declarative/ChaptersOperation.h"

#include <exception>
#include <unordered_set>

#include "declarative/DeclarativeMangaSource.h"
#include "declarative/RuleEvaluation.h"

namespace karvel {

namespace {

// Page cap used when the definition sets `pageSize` but no `maximumPages`.
constexpr std::int64_t defaultMaximumPages = 20;

}  // namespace

ChapterPage fetchChapterPage(const DeclarativeMangaSource& source, const PreparedChapterMapping& mapping,
                             const std::string& mangaID, std::int64_t page, std::int64_t offset) {
    const ChaptersOperationDefinition& operation = source.definition().chapters;
    OperationValues baseValues{
        {"mangaID", mangaID}, {"page", std::to_string(page)}, {"offset", std::to_string(offset)}};
    // The run's values start from these three; the endpoint, the records path and every rule below
    // are evaluated with them.
    const DeclarativeOperationRun run = source.startRun(std::move(baseValues), operation.preflight);
    const NetworkResponse response = source.send(operation.endpoint, run);
    const StructuredDocument document = source.parser().parse(response.body, operation.format, response.finalURL);
    const std::vector<StructuredRecord> records = document.records(expandRecordsPath(operation.records, run.values));

    ChapterPage result;
    result.recordCount = static_cast<std::int64_t>(records.size());
    // An empty page returns a `recordCount` of 0, which is below any `pageSize` and so ends the
    // paging loop.
    if (records.empty()) return result;

    // The id of every record is read once and serves both the stop rule and the
    // mapping; a record whose id rule fails is mapped without it and fails there.
    std::vector<std::optional<ChapterRecordID>> ids(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        try {
            ids[i] = chapterRecordID(records[i], operation.chapter, run.values);
        } catch (const Error&) {
            // Leaves `ids[i]` empty, so `mapChapter` evaluates the id rule itself and its failure
            // is counted as a mapping failure.
            continue;
        }
        // Only non-empty ids feed the stop rule; repeats within one page are kept here and
        // collapse later in the caller's set.
        if (ids[i]->text && !ids[i]->text->empty()) result.recordIDs.push_back(*ids[i]->text);
    }

    result.chapters.reserve(records.size());
    std::exception_ptr firstFailure;
    for (std::size_t i = 0; i < records.size(); ++i) {
        try {
            auto chapter = mapChapter(records[i], mapping, run.values, mangaID, ids[i] ? &*ids[i] : nullptr);
            if (chapter) result.chapters.push_back(std::move(*chapter));
        } catch (const Error&) {
            // Only `Error` exceptions are caught, and any other exception propagates at once;
            // keeping the first failure makes the reported error follow record order.
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    // If any record mapped, the page returns normally and its failures are dropped. If every
    // record was skipped without failing, the page returns empty without an error.
    if (result.chapters.empty() && firstFailure) std::rethrow_exception(firstFailure);
    return result;
}

std::vector<SourceChapter> runChaptersOperation(const DeclarativeMangaSource& source, const std::string& mangaID) {
    const ChaptersOperationDefinition& operation = source.definition().chapters;
    const PreparedChapterMapping mapping(operation.chapter);
    // Without `pageSize` there is exactly one request, with page 1 and offset 0, and no id
    // deduplication.
    if (!operation.pageSize) return fetchChapterPage(source, mapping, mangaID, 1, 0).chapters;

    // The validator holds pageSize to 1–500 and maximumPages to 1–20, so the
    // offsets below stay far from overflow.
    const std::int64_t pageSize = *operation.pageSize;
    const std::int64_t lastPage = operation.maximumPages.value_or(defaultMaximumPages);
    std::vector<SourceChapter> chapters;
    std::unordered_set<std::string> chapterIDs;
    std::unordered_set<std::string> recordIDs;
    for (std::int64_t page = 1;; ++page) {
        // Offsets step by `pageSize`: with a `pageSize` of 50, page 3 asks for offset 100.
        ChapterPage fetched = fetchChapterPage(source, mapping, mangaID, page, (page - 1) * pageSize);
        for (auto& chapter : fetched.chapters) {
            // The first chapter with a given id wins; later ones with the same id, even on the
            // same page, are dropped.
            if (chapterIDs.insert(chapter.id).second) chapters.push_back(std::move(chapter));
        }
        std::size_t newRecordIDs = 0;
        for (auto& id : fetched.recordIDs) newRecordIDs += recordIDs.insert(std::move(id)).second ? 1 : 0;
        // Example with a `pageSize` of 50 and a `maximumPages` of 3: a second page of 30 records
        // ends the run, and page 3 ends it whatever it holds. A full page whose ids were all seen
        // before also ends it, so a source that repeats the same page stops after one repeat.
        if (fetched.recordCount < pageSize || newRecordIDs == 0 || page >= lastPage) break;
    }
    return chapters;
}

}  // namespace karvel
