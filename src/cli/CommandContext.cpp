/*
 * Supplies the program's real transport factory; each call builds a new URLSessionTransport from
 * the given configuration, held by shared_ptr.
 */
#include "cli/CommandContext.h"

#include "networking/URLSessionTransport.h"

namespace karvel::cli {

HTTPTransportFactory systemTransportFactory() {
    return [](const URLSessionConfiguration& configuration) -> std::shared_ptr<HTTPTransport> {
        return std::make_shared<URLSessionTransport>(configuration);
    };
}

}  // namespace karvel::cli
