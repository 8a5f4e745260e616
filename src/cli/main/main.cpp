#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/Dispatcher.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    int status = karvel::cli::runCommandLine(arguments);
    // The run ends here: work that libraries may still hold open (network
    // sessions, worker threads) is abandoned rather than awaited or torn down.
    std::cout.flush();
    std::fflush(nullptr);
    std::_Exit(status);
}
