#include "cli/Dispatcher.h"

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <new>
#include <unistd.h>

#include "cli/CLIError.h"
#include "platform/Error.h"

namespace karvel::cli {

const CommandRow* findCommand(const std::vector<std::string>& arguments,
                              std::span<const CommandRow> table) {
    if (arguments.empty()) return nullptr;
    const std::string& word = arguments.front();
    for (const CommandRow& row : table) {
        if (row.word == word && row.count.admits(arguments.size())) return &row;
    }
    return nullptr;
}

void dispatchCommand(const std::vector<std::string>& arguments, std::span<const CommandRow> table) {
    const CommandRow* row = findCommand(arguments, table);
    if (row == nullptr || row->body == nullptr) throw CLIError::usage();
    row->body(arguments);
}

namespace {

void flushStandardOutput() {
    std::cout.flush();
    std::fflush(stdout);
}

// One write of the whole line, so it never interleaves with other output.
void writeErrorLine(const std::string& description) {
    std::string line = "error: " + description + "\n";
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

}  // namespace

int runCommandLine(const std::vector<std::string>& arguments, std::span<const CommandRow> table) {
    std::string description;
    try {
        dispatchCommand(arguments, table);
        flushStandardOutput();
        return 0;
    } catch (...) {
        description = describeCurrentException();
    }
    flushStandardOutput();
    writeErrorLine(description);
    return 1;
}

}  // namespace karvel::cli
