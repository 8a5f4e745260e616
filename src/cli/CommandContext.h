#pragma once

#include <functional>
#include <memory>

#include "cli/Output.h"
#include "networking/HTTPTransport.h"
#include "networking/URLSessionConfiguration.h"
#include "platform/Crypto.h"
#include "platform/Date.h"
#include "platform/FileSystem.h"

namespace karvel::cli {

/// Makes the HTTP transport a live command sends its requests through.
using HTTPTransportFactory =
    std::function<std::shared_ptr<HTTPTransport>(const URLSessionConfiguration& configuration)>;

/// Everything a command body may reach outside itself. `main` hands in the real
/// ones; tests hand in a string-backed output, a fixed clock, scripted randomness,
/// files and transport, and compare what was printed byte for byte. A body never
/// reaches for the process's streams, the system clock or randomness directly.
struct CommandContext {
    Output& output;
    Clock& clock;
    RandomSource& random;
    FileSystem& fileSystem;
    HTTPTransportFactory makeTransport;
};

/// The transport factory of the program: libcurl transports.
HTTPTransportFactory systemTransportFactory();

}  // namespace karvel::cli
