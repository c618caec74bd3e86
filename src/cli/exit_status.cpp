/*
 * Matches command names against the table of meanings and joins the rows that apply into the help
 * footer, so a row added to the table appears there by itself.
 */
#include "cli/exit_status.h"

namespace pyrelite::exit_status {

bool returned_by(const Meaning& meaning, std::string_view command) {
    const std::string_view commands = meaning.commands;
    if (commands == "all") return true;
    for (std::size_t start = 0; start <= commands.size();) {
        // Whole words are compared. At the last word `end` becomes the size, and `start` then
        // passes it, which ends the loop.
        const std::size_t end = std::min(commands.find(' ', start), commands.size());
        if (commands.substr(start, end - start) == command) return true;
        start = end + 1;
    }
    return false;
}

std::string footer(std::string_view command) {
    std::string text = "Exit status:";
    const char* separator = " ";
    for (const Meaning& m : meanings) {
        if (!returned_by(m, command)) continue;
        text += separator + std::to_string(m.status) + " " + m.meaning;
        separator = "; ";
    }
    return text + ".";
}

}  // namespace pyrelite::exit_status
