#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/CommandContext.h"
#include "cli/CommandTable.h"
#include "platform/Error.h"

namespace karvel::cli {

/// The row that the argument list selects: the first whose word equals the
/// command word exactly and whose count rule admits the list; nullptr otherwise.
const CommandRow* findCommand(const std::vector<std::string>& arguments,
                              std::span<const CommandRow> table = commandTable());

/// Runs the selected command to its end. Throws `CLIError::usage()` when no row
/// is selected or the row has no body yet, and lets the command's error through.
void dispatchCommand(const std::vector<std::string>& arguments, CommandContext& context,
                     std::span<const CommandRow> table = commandTable());

/// The text after "error: " for an error that ended a command (the platform's).
using karvel::describeError;

/// Dispatches in-process, then turns the outcome into the exit status: 0 when the
/// body returned and everything it printed reached standard output; otherwise 1
/// after the line "error: <description>\n" on the context's standard error
/// (printed lines go first, so they stay ahead of it). `ReportedFailure` gives 1
/// with no error line.
int runCommandLine(const std::vector<std::string>& arguments, CommandContext& context,
                   std::span<const CommandRow> table = commandTable());

}  // namespace karvel::cli
