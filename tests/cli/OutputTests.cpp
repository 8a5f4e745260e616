/*
 * Tests Output, which buffers standard output until flush or finish and writes error lines to
 * standard error after first flushing that buffer. It holds on to the first lost standard-output
 * write and reports it again on later flushes. Everything it prints is made valid UTF-8, and plain
 * lines also have control characters escaped. JSON documents are printed pretty with sorted keys
 * and are left to JSON's own escaping. StringStream captures what is written, and FullDeviceStream
 * stands in for a device that refuses writes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CLITestSupport.h"
#include "cli/CommandHarness.h"
#include "cli/Output.h"

namespace karvel::cli {
namespace {

// Unsorted keys, a slash in a string, an empty object and a double that holds a whole number.
JSONValue sampleDocument() {
    return JSONValue::object(JSONValue::Object{
        {"b", 1},
        {"a", "x/y"},
        {"c", JSONValue::array(JSONValue::Array{1, 2})},
        {"d", JSONValue::emptyObject()},
        {"e", 30.0},
    });
}

// Fails the test if anything reaches standard error while printing JSON.
std::string printed(const JSONValue& value, const JSONWriteOptions& options = reportJSONOptions) {
    StringStream out, err;
    Output output(out, err);
    output.printJSON(value, options);
    output.finish();
    EXPECT_EQ(err.text(), "");
    return out.text();
}

TEST(PrintJSON, PrettySortedWithSlashesAsTheyAre) {
    // The expected form: two-space indent, " : " between key and value, 30.0 written as 30, and a
    // trailing newline.
    EXPECT_EQ(printed(sampleDocument()),
              "{\n  \"a\" : \"x/y\",\n  \"b\" : 1,\n  \"c\" : [\n    1,\n    2\n  ],\n"
              "  \"d\" : {},\n  \"e\" : 30\n}\n");
    // Only this option set escapes "/" as "\/".
    EXPECT_EQ(printed(sampleDocument(), escapedSlashReportJSONOptions),
              "{\n  \"a\" : \"x\\/y\",\n  \"b\" : 1,\n  \"c\" : [\n    1,\n    2\n  ],\n"
              "  \"d\" : {},\n  \"e\" : 30\n}\n");
}

TEST(PrintJSON, KeyOrderFoldsCaseAndReadsDigitsAsNumbers) {
    // Digit runs compare as numbers, so a2 precedes a10. Case is folded, so "classi..." sorts
    // before "classN..." because i comes before n; a plain byte comparison would put the uppercase
    // N first.
    auto document = JSONValue::object(JSONValue::Object{{"className", 1}, {"a10", 2}, {"classification", 3}, {"a2", 4}});
    EXPECT_EQ(printed(document),
              "{\n  \"a2\" : 4,\n  \"a10\" : 2,\n  \"classification\" : 3,\n  \"className\" : 1\n}\n");
}

TEST(PrintJSON, NonASCIIStaysRawAndEmptyContainersInline) {
    auto document = JSONValue::object(JSONValue::Object{{"title", "Café ☕"}, {"tags", JSONValue::emptyArray()}});
    EXPECT_EQ(printed(document), "{\n  \"tags\" : [],\n  \"title\" : \"Café ☕\"\n}\n");
}

// A NaN cannot be written, so printJSON throws and no part of the document reaches standard
// output.
TEST(PrintJSON, AnUnwritableNumberPrintsNothing) {
    auto document = JSONValue::object(JSONValue::Object{{"score", std::numeric_limits<double>::quiet_NaN()}});
    StringStream out, err;
    Output output(out, err);
    EXPECT_ANY_THROW(output.printJSON(document));
    output.finish();
    EXPECT_EQ(out.text(), "");
}

TEST(IsoDateString, WholeSecondsInUTC) {
    // The .7 fraction is dropped, giving :09.
    EXPECT_EQ(isoDateString(Date{1714979289.7}), "2024-05-06T07:08:09Z");
    EXPECT_EQ(isoDateString(Date{0}), "1970-01-01T00:00:00Z");
    EXPECT_EQ(isoDateString(std::nullopt), std::nullopt);
}

TEST(PrintLine, EndsEachLineWithANewline) {
    StringStream out, err;
    Output output(out, err);
    output.printLine("a result line");
    output.printLine("");
    output.finish();
    EXPECT_EQ(out.text(), "a result line\n\n");
}

TEST(Output, HoldsStandardOutputUntilFlushedAndPutsTheErrorLineLast) {
    StringStream out, err;
    Output output(out, err);
    output.printLine("first");
    // Nothing reaches the stream until flush.
    EXPECT_EQ(out.text(), "");
    output.flush();
    EXPECT_EQ(out.text(), "first\n");
    output.printLine("second");
    // writeErrorLine first flushes the pending "second" line, then writes its text after an
    // "error: " prefix.
    output.writeErrorLine("it broke");
    EXPECT_EQ(out.text(), "first\nsecond\n");
    EXPECT_EQ(err.text(), "error: it broke\n");
}

TEST(Output, PutsAResultLineOnStandardErrorAfterThePrintedLines) {
    StringStream out, err;
    Output output(out, err);
    output.printLine("report");
    // printErrorLine adds no prefix, and it too flushes standard output first.
    output.printErrorLine("latest: FAILED contentUnavailable");
    EXPECT_EQ(out.text(), "report\n");
    EXPECT_EQ(err.text(), "latest: FAILED contentUnavailable\n");

    // Standard output that lost a write is reported instead of the line.
    testing::FullDeviceStream full;
    StringStream fullErr;
    Output lost(full, fullErr);
    lost.printLine("report");
    // When that flush fails, printErrorLine throws with the standard-output failure and standard
    // error receives nothing.
    EXPECT_EQ(testing::failureOf([&] { lost.printErrorLine("latest: FAILED x"); }),
              "standard output: No space left on device");
    EXPECT_EQ(fullErr.text(), "");
}

TEST(Output, ReportsTheFirstLostWriteOnEveryFlush) {
    testing::FullDeviceStream full;
    StringStream err;
    Output output(full, err);
    // A report far larger than the buffer: the early failure is kept, not lost.
    const std::string line(1000, 'x');
    for (int i = 0; i < 200; ++i) output.printLine(line);
    EXPECT_EQ(testing::failureOf([&] { output.finish(); }), "standard output: No space left on device");
    // A later flush still reports the same first failure. The caller then uses writeErrorLine to
    // put that message on standard error.
    EXPECT_EQ(testing::failureOf([&] { output.flush(); }), "standard output: No space left on device");
    output.writeErrorLine("standard output: No space left on device");
    EXPECT_EQ(err.text(), "error: standard output: No space left on device\n");
}

TEST(Output, WritesEveryByteOfALargeReport) {
    StringStream out, err;
    Output output(out, err);
    std::string expected;
    // 5000 numbered lines check that no bytes are dropped across buffer flushes.
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "line " + std::to_string(i);
        output.printLine(line);
        expected += line + "\n";
    }
    output.finish();
    EXPECT_EQ(out.text(), expected);
}

TEST(Output, PrintsOnlyUTF8) {
    struct Case {
        std::string printed;
        std::string expected;
    };
    const std::string replacement = "\xEF\xBF\xBD";
    // Each invalid sequence becomes the replacement character: a truncated lead byte gives one,
    // the overlong pair gives two, and the three-byte surrogate gives three.
    const std::vector<Case> cases = {
        {"demo\xFF.kt", "demo" + replacement + ".kt"},
        {"caf\xC3", "caf" + replacement},              // cut short at the end
        {"\xE2\x82x", replacement + "x"},               // cut short before ASCII
        {"\xC0\xAF", replacement + replacement},        // overlong form
        {"\xED\xA0\x80", replacement + replacement + replacement},  // a surrogate
        {"Café ☕ \xF0\x9F\x93\x96", "Café ☕ \xF0\x9F\x93\x96"},  // valid text stays as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        StringStream out, err;
        Output output(out, err);
        output.printLine(c.printed);
        output.printJSON(JSONValue::object(JSONValue::Object{{"path", c.printed}}));
        output.writeErrorLine(c.printed + ": not a regular file");
        // The same replacement applies to plain lines, JSON strings and error lines alike.
        EXPECT_EQ(out.text(), c.expected + "\n{\n  \"path\" : \"" + c.expected + "\"\n}\n");
        EXPECT_EQ(err.text(), "error: " + c.expected + ": not a regular file\n");
    }
}

// Lines carry outside text (titles, paths, option values): each keeps to one
// line and cannot steer the terminal. Documents are JSON's to escape.
TEST(Output, EscapesControlCharactersInLinesButNotInDocuments) {
    struct Case {
        std::string printed;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"x\ny\x1b[31mRED", "x\\ny\\u{1b}[31mRED"},
        {"tab\there\r", "tab\\there\\r"},
        {"\x7f\xC2\x9b" "1m", "\\u{7f}\\u{9b}1m"},
        {"path\xFF\n", "path\xEF\xBF\xBD\\n"},
        {"C:\\dir \"q\" — ☕", "C:\\dir \"q\" — ☕"},  // nothing to escape: as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StringStream out, err;
        Output output(out, err);
        output.printLine(c.printed);
        output.printJSON(JSONValue::object(JSONValue::Object{{"t", "a\nb\x7f"}}));
        output.printErrorLine("latest: FAILED " + c.printed);
        output.writeErrorLine(c.printed);
        output.finish();
        // In the JSON document the newline is escaped by JSON itself, while the DEL byte stays
        // raw.
        EXPECT_EQ(out.text(), c.line + "\n{\n  \"t\" : \"a\\nb\x7f\"\n}\n");
        EXPECT_EQ(err.text(), "latest: FAILED " + c.line + "\nerror: " + c.line + "\n");
    }
}

}  // namespace
}  // namespace karvel::cli
