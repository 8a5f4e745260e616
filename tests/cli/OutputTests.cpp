#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CLITestSupport.h"
#include "cli/Output.h"

namespace karvel::cli {
namespace {

JSONValue sampleDocument() {
    return JSONValue::object(JSONValue::Object{
        {"b", 1},
        {"a", "x/y"},
        {"c", JSONValue::array(JSONValue::Array{1, 2})},
        {"d", JSONValue::emptyObject()},
        {"e", 30.0},
    });
}

std::string printed(const JSONValue& value, const JSONWriteOptions& options = reportJSONOptions) {
    ::testing::internal::CaptureStdout();
    try {
        printJSON(value, options);
    } catch (...) {
        ::testing::internal::GetCapturedStdout();
        throw;
    }
    return ::testing::internal::GetCapturedStdout();
}

TEST(PrintJSON, PrettySortedWithSlashesAsTheyAre) {
    EXPECT_EQ(printed(sampleDocument()),
              "{\n  \"a\" : \"x/y\",\n  \"b\" : 1,\n  \"c\" : [\n    1,\n    2\n  ],\n"
              "  \"d\" : {},\n  \"e\" : 30\n}\n");
    EXPECT_EQ(printed(sampleDocument(), escapedSlashReportJSONOptions),
              "{\n  \"a\" : \"x\\/y\",\n  \"b\" : 1,\n  \"c\" : [\n    1,\n    2\n  ],\n"
              "  \"d\" : {},\n  \"e\" : 30\n}\n");
}

TEST(PrintJSON, KeyOrderFoldsCaseAndReadsDigitsAsNumbers) {
    auto document = JSONValue::object(JSONValue::Object{{"className", 1}, {"a10", 2}, {"classification", 3}, {"a2", 4}});
    EXPECT_EQ(printed(document),
              "{\n  \"a2\" : 4,\n  \"a10\" : 2,\n  \"classification\" : 3,\n  \"className\" : 1\n}\n");
}

TEST(PrintJSON, NonASCIIStaysRawAndEmptyContainersInline) {
    auto document = JSONValue::object(JSONValue::Object{{"title", "Café ☕"}, {"tags", JSONValue::emptyArray()}});
    EXPECT_EQ(printed(document), "{\n  \"tags\" : [],\n  \"title\" : \"Café ☕\"\n}\n");
}

TEST(PrintJSON, AnUnwritableNumberPrintsNothing) {
    auto document = JSONValue::object(JSONValue::Object{{"score", std::numeric_limits<double>::quiet_NaN()}});
    ::testing::internal::CaptureStdout();
    EXPECT_ANY_THROW(printJSON(document));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST(IsoDateString, WholeSecondsInUTC) {
    EXPECT_EQ(isoDateString(Date{1714979289.7}), "2024-05-06T07:08:09Z");
    EXPECT_EQ(isoDateString(Date{0}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(isoDateString(std::nullopt), std::nullopt);
}

TEST(PrintLine, EndsEachLineWithANewline) {
    ::testing::internal::CaptureStdout();
    printLine("a result line");
    printLine("");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "a result line\n\n");
}

}  // namespace
}  // namespace karvel::cli
