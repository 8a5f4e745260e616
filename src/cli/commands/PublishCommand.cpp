/*
 * Passes the publication descriptor's path to runPublication, which does all the work through the
 * shared context.
 */
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Publication.h"

namespace karvel::cli {

// publish <orvane-publish.json>
void runPublishCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    runPublication(arguments.at(1), context);
}

}  // namespace karvel::cli
