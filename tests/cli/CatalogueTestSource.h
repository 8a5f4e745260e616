/*
 * Scripted MangaSource for catalogue-walk tests. Listing pages come from `listing`, indexed by
 * page number minus one; manga details, chapter lists and page counts are looked up by id in the
 * public maps. Each override first appends a text record to `calls` and only then answers or
 * throws, so a test can check both the order of requests and that a failing request was attempted.
 * The static helpers build the scripted values, and listingCalls counts the listing requests among
 * the records.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "contract/MangaSource.h"
#include "contract/SourceError.h"
#include "platform/Date.h"

namespace karvel::testing {

/// A source scripted for catalogue walks: listing pages by number, details,
/// chapter lists and page counts by id; anything not scripted fails with
/// `contentUnavailable`. Records every call: "latest 2", "search [] 0 2",
/// "manga m1", "chapters m1", "pages c1".
class CatalogueTestSource final : public MangaSource {
public:
    // One scripted listing answer: `ids` become items through item() in the same order, `next`
    // becomes hasNextPage, and a set `failure` is thrown before any result is built.
    struct Page {
        std::vector<std::string> ids;
        bool next = false;
        /// Thrown instead of answering.
        std::optional<SourceError> failure{};
    };

    /// Pages 1, 2, … in order; asking past the last fails the test.
    std::vector<Page> listing;
    // Looked up by exact id; an id missing from its map makes the call throw contentUnavailable,
    // after the call has already been recorded.
    std::map<std::string, SourceManga> details;
    std::map<std::string, std::vector<SourceChapter>> chapterLists;
    std::map<std::string, std::size_t> pageCounts;
    // Every request in arrival order, pushed before the answer is looked up, so requests that then
    // throw are listed too.
    std::vector<std::string> calls;

    // The title is built before the id is moved out of the parameter; item("m1") gives id "m1" and
    // title "Tm1".
    static SourceManga item(std::string id) {
        SourceManga manga;
        manga.title = "T" + id;
        manga.id = std::move(id);
        return manga;
    }
    static SourceChapter chapter(std::string id, std::optional<double> number = std::nullopt,
                                 std::optional<Date> publishedAt = std::nullopt) {
        SourceChapter result;
        result.id = std::move(id);
        result.chapterNumber = number;
        result.publishedAt = publishedAt;
        return result;
    }
    /// `count` identifiers "<prefix>0", "<prefix>1", ….
    static std::vector<std::string> ids(const std::string& prefix, std::size_t count) {
        std::vector<std::string> out;
        out.reserve(count);
        for (std::size_t i = 0; i < count; ++i) out.push_back(prefix + std::to_string(i));
        return out;
    }

    /// `pages` pages of `perPage` new identifiers each, every one announcing a next page.
    static std::vector<Page> freshPages(std::size_t pages, std::size_t perPage) {
        std::vector<Page> listing;
        // The prefix carries the page index, so no id repeats across pages: freshPages(2, 2) gives
        // p0-0 and p0-1, then p1-0 and p1-1. Because every page sets `next`, a walker that keeps
        // following it asks past the last page and fails the test.
        for (std::size_t p = 0; p < pages; ++p) listing.push_back({ids("p" + std::to_string(p) + "-", perPage), true});
        return listing;
    }

    /// The listing calls among `calls`.
    std::size_t listingCalls() const {
        std::size_t count = 0;
        // Adds each bool as 0 or 1; "manga", "chapters" and "pages" records are not counted.
        for (const auto& call : calls) count += call.starts_with("latest ") || call.starts_with("search ");
        return count;
    }

    const SourceManifest& manifest() const override { return manifest_; }
    SearchPage latest(std::int64_t page) override {
        calls.push_back("latest " + std::to_string(page));
        return listingPage(page);
    }
    SearchPage search(const std::string& query, const std::vector<SourceFilter>& filters,
                      std::int64_t page) override {
        calls.push_back("search [" + query + "] " + std::to_string(filters.size()) + " " + std::to_string(page));
        return listingPage(page);
    }
    SourceManga manga(const std::string& id) override {
        calls.push_back("manga " + id);
        const auto found = details.find(id);
        if (found == details.end()) throw SourceError::contentUnavailable();
        return found->second;
    }
    std::vector<SourceChapter> chapters(const std::string& mangaID) override {
        calls.push_back("chapters " + mangaID);
        const auto found = chapterLists.find(mangaID);
        if (found == chapterLists.end()) throw SourceError::contentUnavailable();
        return found->second;
    }
    std::vector<SourcePage> pages(const std::string& chapterID) override {
        calls.push_back("pages " + chapterID);
        const auto found = pageCounts.find(chapterID);
        if (found == pageCounts.end()) throw SourceError::contentUnavailable();
        // Returns `count` default-constructed pages; only how many there are is scripted.
        return std::vector<SourcePage>(found->second);
    }

private:
    SearchPage listingPage(std::int64_t number) {
        // Page numbers are 1-based. Zero, negatives and numbers beyond listing.size() record a
        // non-fatal test failure and still throw, so the caller gets an error rather than an empty
        // page.
        if (number < 1 || static_cast<std::size_t>(number) > listing.size()) {
            ADD_FAILURE() << "page " << number << " was not scripted";
            throw SourceError::unknown("unscripted page");
        }
        // Page n is listing[n - 1]; latest(2) answers with listing[1].
        const Page& page = listing[static_cast<std::size_t>(number - 1)];
        if (page.failure) throw *page.failure;
        SearchPage result;
        result.page = number;
        result.hasNextPage = page.next;
        for (const auto& id : page.ids) result.items.push_back(item(id));
        return result;
    }

    SourceManifest manifest_;
};

}  // namespace karvel::testing
