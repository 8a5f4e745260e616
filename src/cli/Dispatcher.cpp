/*
 * Selects the command row for an argument list, runs its body and turns the outcome into an exit
 * status; any exception, from the lookup, the body or the final output flush, becomes one error
 * line.
 */
#include "cli/Dispatcher.h"

#include "cli/CLIError.h"
#include "cli/ReportedFailure.h"
#include "platform/Error.h"

namespace karvel::cli {

const CommandRow* findCommand(const std::vector<std::string>& arguments,
                              std::span<const CommandRow> table) {
    // An empty list has no command word, so it selects no row and ends as the usage error.
    if (arguments.empty()) return nullptr;
    const std::string& word = arguments.front();
    for (const CommandRow& row : table) {
        // A row whose count rule rejects the list falls through to later rows, so one word can
        // have several rows that differ by arity.
        if (row.word == word && row.count.admits(arguments.size())) return &row;
    }
    return nullptr;
}

void dispatchCommand(const std::vector<std::string>& arguments, CommandContext& context,
                     std::span<const CommandRow> table) {
    const CommandRow* row = findCommand(arguments, table);
    if (row == nullptr || row->body == nullptr) throw CLIError::usage();
    row->body(arguments, context);
}

int runCommandLine(const std::vector<std::string>& arguments, CommandContext& context,
                   std::span<const CommandRow> table) {
    std::string description;
    try {
        dispatchCommand(arguments, context, table);
        // Output that never arrived is a failure, not a success with nothing shown.
        context.output.finish();
        return 0;
    } catch (const ReportedFailure&) {
        // A failure the body already explained still flushes its output; if that flush throws, its
        // error gets the error line instead.
        try {
            context.output.finish();
            return 1;
        } catch (...) {
            description = describeCurrentException();
        }
    } catch (...) {
        description = describeCurrentException();
    }
    context.output.writeErrorLine(description);
    return 1;
}

}  // namespace karvel::cli
