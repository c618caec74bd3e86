// Results as the runner writes them, for the tests of the programs that read them (compare, report).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace pyrelite::testing {

// A line of `run --json`: a verified run of the standard benchmark, scored from its time, with the
// machine's facts as `info` gives them (about 1 KB, as real lines are).
struct RunLine {
    std::string type = "multi";
    int threads = 8;
    int score = 1000;
    std::string cpu = "Test Processor";
    std::string computer_name = "node-01";
    std::string date = "2026-12-01T10:00:00";
    std::string version = "1.2.0";
};
nlohmann::json run_line(const RunLine& run);

// A run as a history file keeps it (no machine name, no digest).
nlohmann::json history_run(const std::string& type, int score, const std::string& cpu, const std::string& date,
                           const std::string& version = "1.2.0");

// Objects as JSON lines, one a line.
std::string json_lines_text(const std::vector<nlohmann::json>& objects);

}  // namespace pyrelite::testing
