/*
 * Checks the command table and the dispatcher that runs a row's body: the fixed order of the
 * command words, the argument counts each row admits, how an argument list selects a row, and how
 * a run ends. runWithTestTable drives runCommandLine over a small table of bodies that print,
 * throw or stay quiet, and compares the captured standard output, standard error and exit status.
 * A FullDeviceStream in place of standard output shows how a write failure combines with an error
 * the body raised itself.
 */
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>

#include "cli/CLIError.h"
#include "cli/CommandTable.h"
#include "cli/Dispatcher.h"
#include "cli/Output.h"
#include "cli/ReportedFailure.h"
#include "cli/CommandHarness.h"

namespace karvel::cli {
namespace {

using Count = ArgumentCount;

// 1-based position of the row the arguments select, 0 for none.
std::size_t selectedRow(const std::vector<std::string>& arguments) {
    // The pointer difference `row - table.data()` is only meaningful when the row comes from this
    // same table copy. Adding 1 keeps 0 free to mean "no row".
    auto table = commandTable();
    const CommandRow* row = findCommand(arguments, table);
    return row ? static_cast<std::size_t>(row - table.data()) + 1 : 0;
}

std::vector<std::string> withWord(std::string word, std::size_t extraArguments) {
    std::vector<std::string> arguments{std::move(word)};
    // Extra arguments are "a0", "a1", …; withWord("manifest", 1) gives {"manifest", "a0"}.
    for (std::size_t i = 0; i < extraArguments; ++i) arguments.push_back("a" + std::to_string(i));
    return arguments;
}

// The position of each word matters, because RowSelection expects rows 28, 29 and 35 by index.
TEST(CommandTable, HoldsTheThirtyFiveWordsInOrder) {
    const std::array<std::string_view, 35> words = {
        "init", "publish", "key-generate", "manifest", "mihon-analyze", "mihon-convert",
        "mihon-corpus", "mihon-madara-profile", "mihon-madara-corpus", "mihon-madara-live-health",
        "mihon-madara-draft", "mihon-mangathemesia-profile", "mihon-mangathemesia-corpus",
        "mihon-mangathemesia-drafts", "mihon-mangathemesia-live-health", "definition-live-health",
        "definition-audit", "definition-report", "definition-trace", "definition-updates",
        "definition-collections", "madara-template", "mangathemesia-template", "repository",
        "repository-enrollment", "repository-enrollment-create", "repository-sign",
        "repository-create", "repository-update", "repository-verify", "definition", "package",
        "package-icon", "package-create", "fixture-health"};
    auto table = commandTable();
    ASSERT_EQ(table.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(table[i].word, words[i]) << i;
}

TEST(CommandTable, CountRulesAdmitExactlyTheirLengths) {
    struct Case {
        std::string word;
        std::size_t minimum;  // list lengths, word included
        std::size_t maximum;  // 0: no upper bound
    };
    const std::vector<Case> cases = {
        {"init", 3, 0}, {"publish", 2, 2}, {"key-generate", 2, 2}, {"manifest", 2, 2},
        {"mihon-analyze", 2, 0}, {"mihon-convert", 2, 0}, {"mihon-corpus", 2, 3},
        {"mihon-madara-profile", 2, 0}, {"mihon-madara-corpus", 2, 3},
        {"mihon-madara-live-health", 4, 4}, {"mihon-madara-draft", 3, 3},
        {"mihon-mangathemesia-profile", 2, 0}, {"mihon-mangathemesia-corpus", 2, 3},
        {"mihon-mangathemesia-drafts", 2, 3}, {"mihon-mangathemesia-live-health", 4, 4},
        {"definition-live-health", 4, 4}, {"definition-audit", 3, 3}, {"definition-report", 3, 3},
        {"definition-trace", 4, 4}, {"definition-updates", 3, 3}, {"definition-collections", 3, 3},
        {"madara-template", 4, 4}, {"mangathemesia-template", 4, 4}, {"repository", 2, 2},
        {"repository-enrollment", 2, 2}, {"repository-enrollment-create", 8, 8},
        {"repository-sign", 6, 6}, {"repository-create", 8, 0}, {"repository-update", 9, 0},
        {"repository-verify", 5, 5}, {"definition", 2, 2}, {"package", 3, 3},
        {"package-icon", 3, 3}, {"package-create", 5, 0}, {"fixture-health", 1, 1},
    };
    for (const auto& c : cases) {
        // Lengths up to 14 go past the largest finite maximum (8), so open-ended rows are also
        // tried well above their minimum; repository-update, for example, is refused at 8 and
        // admitted from 9 to 14.
        for (std::size_t length = 1; length <= 14; ++length) {
            bool admitted = length >= c.minimum && (c.maximum == 0 || length <= c.maximum);
            std::size_t row = selectedRow(withWord(c.word, length - 1));
            EXPECT_EQ(row != 0, admitted) << c.word << " with " << length << " elements";
            if (row != 0) {
                // The row found must carry the same word, so no other row claims that list.
                EXPECT_EQ(commandTable()[row - 1].word, c.word);
            }
        }
    }
}

TEST(CommandTable, RowSelection) {
    EXPECT_EQ(selectedRow({"init", "u", "d"}), 1u);
    // Flags count as arguments; init has no upper bound, so five elements still select row 1.
    EXPECT_EQ(selectedRow({"init", "u", "d", "--name", "n"}), 1u);
    EXPECT_EQ(selectedRow({"repository-create", "1", "2", "3", "4", "5", "6", "7", "--recommended"}), 28u);
    EXPECT_EQ(selectedRow({"repository-update", "1", "2", "3", "4", "5", "6", "7", "8"}), 29u);
    EXPECT_EQ(selectedRow({"fixture-health"}), 35u);
    // package-create needs at least five elements, and four select nothing.
    EXPECT_EQ(selectedRow({"package-create", "a", "b", "c"}), 0u);
    EXPECT_EQ(selectedRow({}), 0u);
    // The word must match exactly: a difference in case, a trailing space or a prefix all select
    // no row.
    EXPECT_EQ(selectedRow({"Manifest", "a"}), 0u);
    EXPECT_EQ(selectedRow({"manifest ", "a"}), 0u);
    EXPECT_EQ(selectedRow({"mani", "a"}), 0u);
}

TEST(Dispatcher, ARowWithoutBodyIsTheUsageError) {
    // A single row whose count matches but whose body is null; dispatch must still raise a usage
    // error.
    const std::array<CommandRow, 1> table = {{{"pending", Count::exactly(1), nullptr}}};
    StringStream out, err;
    Output output(out, err);
    testing::CountingRandom random;
    FixedClock clock(Date{0});
    // A null transport factory is enough, because no body runs before the usage error.
    CommandContext context{output, clock, random, systemFileSystem(), nullptr};
    try {
        dispatchCommand({"pending"}, context, table);
        FAIL() << "no error";
    } catch (const CLIError& error) {
        EXPECT_EQ(error.kind(), CLIError::Kind::usage);
    }
}

// Shared between recordArguments and the tests that read it, so each test clears it first.
std::vector<std::string> lastArguments;
void recordArguments(const std::vector<std::string>& arguments, CommandContext&) { lastArguments = arguments; }
void printThenFailWithExistingOutput(const std::vector<std::string>&, CommandContext& context) {
    context.output.printLine("first line");
    throw CLIError::outputAlreadyExists();
}
void printThenFailWithLibraryError(const std::vector<std::string>&, CommandContext& context) {
    context.output.printLine("{");
    throw std::runtime_error("socket closed");
}
void throwUnknownObject(const std::vector<std::string>&, CommandContext&) { throw 42; }
void succeedWithOutput(const std::vector<std::string>&, CommandContext& context) {
    context.output.printLine("done");
}
void printReportThenFailQuietly(const std::vector<std::string>&, CommandContext& context) {
    context.output.printLine("{ \"status\" : \"outage\" }");
    throw ReportedFailure();
}
void failQuietlyWithoutOutput(const std::vector<std::string>&, CommandContext&) { throw ReportedFailure(); }

// Row order matters. The two "ok" rows differ only in count, so {"ok"} reaches succeedWithOutput
// and {"ok", "y"} reaches recordArguments, while {"ok", "a", "b"} matches neither and becomes a
// usage error.
const std::array<CommandRow, 8> testTable = {{
    {"record", Count::atLeast(2), &recordArguments},
    {"fail", Count::exactly(1), &printThenFailWithExistingOutput},
    {"library", Count::exactly(1), &printThenFailWithLibraryError},
    {"opaque", Count::exactly(1), &throwUnknownObject},
    {"ok", Count::exactly(1), &succeedWithOutput},
    {"ok", Count::exactly(2), &recordArguments},
    {"report", Count::exactly(1), &printReportThenFailQuietly},
    {"quiet", Count::exactly(1), &failQuietlyWithoutOutput},
}};

struct Run {
    std::string out;
    std::string err;
    int status;
};

// Each call gets fresh streams and a clock at 0, so no output leaks from one case into another.
Run runWithTestTable(const std::vector<std::string>& arguments, bool standardOutputFull = false) {
    StringStream out, err;
    testing::FullDeviceStream full;
    Output output(standardOutputFull ? static_cast<OutputStream&>(full) : out, err);
    testing::CountingRandom random;
    FixedClock clock(Date{0});
    CommandContext context{output, clock, random, systemFileSystem(), nullptr};
    int status = runCommandLine(arguments, context, testTable);
    return {out.text(), err.text(), status};
}

TEST(Dispatcher, BodyGetsTheWholeArgumentList) {
    lastArguments.clear();
    auto run = runWithTestTable({"record", "x", "--flag"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(lastArguments, (std::vector<std::string>{"record", "x", "--flag"}));
    // The same word with another count picks the later row.
    lastArguments.clear();
    EXPECT_EQ(runWithTestTable({"ok", "y"}).status, 0);
    EXPECT_EQ(lastArguments, (std::vector<std::string>{"ok", "y"}));
}

TEST(Dispatcher, EndsOfARun) {
    struct Case {
        std::vector<std::string> arguments;
        std::string out;
        std::string err;
        int status;
    };
    // Every failure ends with status 1. The error line is "error: " plus describeError's text for
    // a thrown exception, and a generic line for a thrown int. A ReportedFailure adds no error
    // line.
    const std::vector<Case> cases = {
        {{"ok"}, "done\n", "", 0},
        // Lines printed before the failure stay printed.
        {{"fail"}, "first line\n", "error: output already exists\n", 1},
        {{"library"}, "{\n", "error: socket closed\n", 1},
        {{"opaque"}, "", "error: unexpected failure\n", 1},
        {{"ok", "a", "b"}, "", "error: " + usageText() + "\n", 1},
        // A body whose report already says it failed ends with 1 and no error line.
        {{"report"}, "{ \"status\" : \"outage\" }\n", "", 1},
        {{"quiet"}, "", "", 1},
        {{}, "", "error: " + usageText() + "\n", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("<none>") : c.arguments.front());
        auto run = runWithTestTable(c.arguments);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, c.status);
    }
}

TEST(Dispatcher, OutputThatCannotBeWrittenIsAFailure) {
    struct Case {
        std::string word;
        std::string err;
    };
    // The lost write is named; an error the body raised itself comes first.
    const std::vector<Case> cases = {
        {"ok", "error: standard output: No space left on device\n"},
        {"report", "error: standard output: No space left on device\n"},
        {"quiet", ""},
        {"fail", "error: output already exists\n"},
    };
    // "quiet" never writes, so the full device goes unnoticed and it ends as before with no error
    // line. "report" does write, so its lost write is named even though the body also fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        auto run = runWithTestTable({c.word}, /*standardOutputFull=*/true);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.status, 1);
    }
}

class SampleLibraryError : public Error {
public:
    // A library error's description is printed exactly as given.
    std::string description() const override { return "tooManyTokens(maximum: 250000)"; }
};

TEST(Dispatcher, DescribesEveryKindOfError) {
    // With an empty detail, the message still ends in ": ".
    EXPECT_EQ(describeError(CLIError::draftUnavailable("")), "source has no safe baseline draft: ");
    EXPECT_EQ(describeError(SampleLibraryError()), "tooManyTokens(maximum: 250000)");
    EXPECT_EQ(describeError(std::runtime_error("disk on fire")), "disk on fire");
    // std::bad_alloc gets a fixed text instead of its what() string.
    EXPECT_EQ(describeError(std::bad_alloc()), "out of memory");
}

}  // namespace
}  // namespace karvel::cli
