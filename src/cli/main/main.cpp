#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/CommandContext.h"
#include "cli/Dispatcher.h"

int main(int argc, char** argv) {
    using namespace karvel;
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    cli::FileDescriptorStream standardOutput(STDOUT_FILENO, "standard output");
    cli::FileDescriptorStream standardError(STDERR_FILENO, "standard error");
    cli::Output output(standardOutput, standardError);
    cli::CommandContext context{output, systemClock(), systemRandom(), systemFileSystem(),
                                cli::systemTransportFactory()};
    int status = cli::runCommandLine(arguments, context);
    // The run ends here: work that libraries may still hold open (network
    // sessions, worker threads) is abandoned rather than awaited or torn down.
    // Everything printed went through `output`, which `runCommandLine` flushed.
    std::_Exit(status);
}
