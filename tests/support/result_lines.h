// Results as the runner writes them, for the tests of the programs that read them (compare, report).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/run_type.h"
#include "results/run_result.h"

namespace pyrelite::testing {

// Where a run on bare metal happened, as the runner records it (the clock included).
RunEnvironment bare_metal();

// A line of `run --json`, written by the runner's own writer: a verified, scored run of the standard
// benchmark with the machine's facts (about 1 KB, as real lines are).
struct RunLine {
    RunType type = RunType::multi;
    int threads = 8;
    int score = 1000;
    std::optional<double> time_seconds{};  // by default a time whose score is exactly `score`
    std::string cpu = "Test Processor";
    std::string computer_name = "node-01";
    std::string date = "2026-12-01T10:00:00";
    std::string version = "1.2.0";
    // By default what a machine on bare metal records; {} for a line written before these were recorded.
    RunEnvironment environment = bare_metal();
};
nlohmann::json run_line(const RunLine& run);

// A run as a history file keeps it (no machine name, no digest).
nlohmann::json history_run(const std::string& type, int score, const std::string& cpu, const std::string& date,
                           const std::string& version = "1.2.0");

// A verified standard multi-core run of version 1.2.0 as `run --json` printed it before it recorded
// the machine's name and what disturbed the run, taking 120000 / score seconds.
nlohmann::json early_run_line(int score, const std::string& cpu, const std::string& date = "2025-01-05T11:00:00");

// The system's words for a file that is not there, which the readers pass on: "No such file or
// directory" on Linux, "Path not found" on Windows.
std::string missing_file_reason(const std::string& path);

// Objects as JSON lines, one a line.
std::string json_lines_text(const std::vector<nlohmann::json>& objects);

}  // namespace pyrelite::testing
