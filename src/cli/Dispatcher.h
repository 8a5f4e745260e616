#pragma once

#include <exception>
#include <span>
#include <string>
#include <vector>

#include "cli/CommandTable.h"
#include "platform/Error.h"

namespace karvel::cli {

/// The row that the argument list selects: the first whose word equals the
/// command word exactly and whose count rule admits the list; nullptr otherwise.
const CommandRow* findCommand(const std::vector<std::string>& arguments,
                              std::span<const CommandRow> table = commandTable());

/// Runs the selected command to its end. Throws `CLIError::usage()` when no row
/// is selected or the row has no body yet, and lets the command's error through.
void dispatchCommand(const std::vector<std::string>& arguments,
                     std::span<const CommandRow> table = commandTable());

/// The text after "error: " for an error that ended a command (the platform's).
using karvel::describeError;

/// Dispatches, then turns the outcome into the exit status: 0 on success; on
/// failure 1 after the line "error: <description>\n" on standard error
/// (standard output is flushed first, so printed lines stay ahead of it).
int runCommandLine(const std::vector<std::string>& arguments,
                   std::span<const CommandRow> table = commandTable());

}  // namespace karvel::cli
