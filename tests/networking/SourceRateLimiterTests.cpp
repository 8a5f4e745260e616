/*
 * Checks SourceRateLimiter::consume, which records the time of each admitted call per source and
 * request kind. It throws a tooManyRequests error when the calls inside the sliding window already
 * reach the limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "networking/SourceRateLimiter.h"
#include "NetworkTestSupport.h"

namespace karvel {
namespace {

using testing::thrownDescription;

const std::string refused = "policyViolation(SourceAPI.PolicyViolation.tooManyRequests)";

Date at(double seconds) { return Date{seconds}; }

TEST(SourceRateLimiter, SixtyAtOneInstantThenTheWindowSlides) {
    SourceRateLimiter limiter;
    for (int i = 0; i < 60; ++i) limiter.consume("a", RequestKind::data, 60, 60, at(1000));
    EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, 60, 60, at(1000)); }), refused);
    // At 1059.9, all sixty entries from 1000 are still inside the 60-second window.
    EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, 60, 60, at(1059.9)); }), refused);
    // Times exactly one window old are dropped.
    EXPECT_NO_THROW(limiter.consume("a", RequestKind::data, 60, 60, at(1060)));
}

// Source ab does not share a bucket with a, and kind image does not share one with data, so each
// pair gets its own count of one.
TEST(SourceRateLimiter, BucketsAreKeptApartByKindAndSource) {
    SourceRateLimiter limiter;
    limiter.consume("a", RequestKind::data, 1, 60, at(0));
    EXPECT_NO_THROW(limiter.consume("a", RequestKind::image, 1, 60, at(0)));
    EXPECT_NO_THROW(limiter.consume("ab", RequestKind::data, 1, 60, at(0)));
    EXPECT_NO_THROW(limiter.consume("b", RequestKind::data, 1, 60, at(0)));
    EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, 1, 60, at(0)); }), refused);
    EXPECT_EQ(thrownDescription([&] { limiter.consume("ab", RequestKind::data, 1, 60, at(0)); }), refused);
}

// With no slot to give, even the first call is refused.
TEST(SourceRateLimiter, ALimitOfZeroOrLessRefusesEveryCall) {
    SourceRateLimiter limiter;
    for (std::int64_t limit : {0, -1}) {
        EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, limit, 60, at(0)); }), refused);
    }
}

// Five calls pass under a limit of one, since nothing inside such a window counts against them.
TEST(SourceRateLimiter, AWindowOfZeroOrLessAdmitsEveryCall) {
    SourceRateLimiter limiter;
    for (double window : {0.0, -5.0}) {
        for (int i = 0; i < 5; ++i) EXPECT_NO_THROW(limiter.consume("a", RequestKind::data, 1, window, at(10)));
    }
}

TEST(SourceRateLimiter, ARefusedCallLeavesTheStoredListAsItWas) {
    SourceRateLimiter limiter;
    limiter.consume("a", RequestKind::data, 2, 10, at(0));
    limiter.consume("a", RequestKind::data, 2, 10, at(5));
    // At 12 only the entry at 5 is inside the window: refused with limit 1, and the
    // entry at 0 must survive the refusal unpruned.
    EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, 1, 10, at(12)); }), refused);
    // With a window of 20 both stored entries count again: a pruned list would admit this.
    EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, 2, 20, at(14)); }), refused);
}

TEST(SourceRateLimiter, ATimeLaterThanNowStays) {
    SourceRateLimiter limiter;
    limiter.consume("a", RequestKind::data, 1, 60, at(500));
    // The clock moved back far beyond a window: the future entry still counts.
    EXPECT_EQ(thrownDescription([&] { limiter.consume("a", RequestKind::data, 1, 60, at(100)); }), refused);
}

// Eight threads try 50 calls each, 400 in all, against a limit of 100. Exactly 100 pass, so
// checking the count and recording the call act as one step under contention.
TEST(SourceRateLimiter, ConcurrentCallersAreAdmittedStrictlyUpToTheLimit) {
    SourceRateLimiter limiter;
    std::atomic<int> admitted{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                try {
                    limiter.consume("a", RequestKind::data, 100, 60, at(0));
                    ++admitted;
                } catch (const SourceError&) {
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(admitted.load(), 100);
}

}  // namespace
}  // namespace karvel
