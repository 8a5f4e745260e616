/*
 * Checks how a DateParsingRule becomes a parsing plan and how parseDate reads text with that plan.
 * makeDateFormatters turns the special names into flags and the other formats into formatters that
 * carry the rule's locale. parseDate then tries the text against the plan and returns seconds
 * since 1970, or nothing when no form matches.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "declarative/DateParsing.h"

using namespace karvel;

// The cases show that iso8601 needs both a time and a zone and applies the offset, so
// 09:08:09+02:00 gives the same seconds as 07:08:09Z. Surrounding whitespace is tolerated. Unix
// text is read as decimal and is accepted only from -62135596800 to 253402300799 inclusive.
TEST(DateParsing, ReadsTheFormsOfARuleInTheirFixedOrder) {
    // A nullopt expectation means parsing must fail. Results are compared within a thousandth of a
    // second, so fractional values such as .123 still pass.
    struct Case {
        std::vector<std::string> formats;
        std::string text;
        std::optional<double> expected;
    } cases[] = {
        {{"iso8601"}, "2024-05-06T07:08:09.123Z", 1714979289.123},
        {{"iso8601"}, "2024-05-06T09:08:09+02:00", 1714979289},
        {{"iso8601"}, " 2024-05-06T07:08:09Z\n", 1714979289},
        {{"iso8601"}, "2024-05-06", std::nullopt},
        {{"iso8601"}, "2024-05-06T07:08:09", std::nullopt},
        {{"iso8601"}, "2024-05-06T07:08:09.1234567890Z", std::nullopt},
        {{"unix", "iso8601"}, "2024-05-06T07:08:09Z", 1714979289},
        {{"unix"}, "-62135596800", -62135596800},
        {{"unix"}, "253402300799", 253402300799},
        {{"unix"}, "0012.5", 12.5},
        {{"unix"}, "1.5e3", 1500},
        {{"unix"}, "+12", 12},
        {{"unix"}, "-62135596801", std::nullopt},
        {{"unix"}, "253402300800", std::nullopt},
        {{"unix"}, "1714979289000", std::nullopt},
        {{"unix"}, "0x10", std::nullopt},
        {{"unix"}, "inf", std::nullopt},
        {{"unix"}, "1e", std::nullopt},
        {{"yyyy-MM-dd"}, "2024-05-06", 1714953600},
        {{"MMM d, yyyy"}, "May 6, 2024", 1714953600},
        {{"yyyy-MM-dd"}, "2024-05-06x", std::nullopt},
        {{"yyyy-MM-dd"}, std::string(129, '1'), std::nullopt},
        {{"yyyy-MM-dd"}, "   ", std::nullopt},
        {{}, "2024-05-06", std::nullopt},
    };
    for (const auto& c : cases) {
        // A fresh plan is built for each case with no locale. With an empty format list the plan
        // accepts no text.
        auto plan = makeDateFormatters(DateParsingRule{c.formats, std::nullopt});
        auto date = parseDate(c.text, plan);
        if (!c.expected) {
            EXPECT_FALSE(date) << c.text;
            continue;
        }
        ASSERT_TRUE(date) << c.text;
        EXPECT_NEAR(date->secondsSince1970, *c.expected, 0.001) << c.text;
    }
}

TEST(DateParsing, PlansSortSpecialNamesFromPatterns) {
    // The repeated pattern is kept, so the two special names become flags and the two copies of
    // the pattern become two formatters.
    auto plan = makeDateFormatters(DateParsingRule{{"unix", "d MMMM yyyy", "iso8601", "d MMMM yyyy"}, "fr"});
    EXPECT_TRUE(plan.acceptsISO8601);
    EXPECT_TRUE(plan.acceptsUnixTime);
    ASSERT_EQ(plan.formatters.size(), 2u);
    EXPECT_EQ(plan.formatters[0].locale(), "fr");
    auto date = parseDate("6 mai 2024", plan);
    ASSERT_TRUE(date);
    EXPECT_EQ(date->secondsSince1970, 1714953600);
}
