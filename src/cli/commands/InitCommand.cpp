#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/SourceProjectInitializer.h"

namespace karvel::cli {

// init <provider-https-url> <output-directory> [--name n] [--developer n] [--language code]
//      [--format html|json] [--public-url https-url]
void runInitCommand(const std::vector<std::string>& arguments, CommandContext& context) {
    SourceProjectInitializer::run({arguments.begin() + 1, arguments.end()}, context);
}

}  // namespace karvel::cli
