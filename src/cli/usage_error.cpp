/*
 * Writes a refused request as one line and returns the status for the caller to pass on.
 */
#include "cli/usage_error.h"

#include <string>

#include "cli/exit_status.h"
#include "text/printable_text.h"

namespace pyrelite {

int usage_error(std::ostream& err, std::string_view command, std::string_view message) {
    const std::string help =
        command.empty() ? "pyrelite-cli --help" : "pyrelite-cli " + std::string(command) + " --help";
    // The message needs no final period, as one follows it here.
    err << "pyrelite-cli: " << printable(message) << ". See '" << help << "'.\n";
    return exit_status::usage;
}

}  // namespace pyrelite
