// pyrelite-cli as a user runs it: a copy of the executable in a fresh directory (so that the history
// file it would write beside itself lands there), its exit status, standard output and error.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/compare_command.h"
#include "program_paths.h"
#include "pyrelite_version.h"
#include "results/pseudonym.h"
#include "support/logind_mock.h"
#include "support/result_lines.h"
#include "support/scratch_directory.h"

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int status = -1;         // the exit status, or 128 + the signal that ended the process
    bool signalled = false;  // ended by a signal rather than by exiting
    std::string out, err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class CliProcess : public ::testing::Test {
protected:
    void SetUp() override { fs::copy_file(pyrelite::testing::cli_program_path(), exe_); }

    // Starts the runner; `after_start` may signal it while it runs.
    Outcome run(std::vector<std::string> args, const std::function<void(pid_t)>& after_start = {}) {
        return run_program(exe_, std::move(args), after_start);
    }

    // The same for another copy of the runner (one laid out as an installed copy, say).
    Outcome run_program(const fs::path& program, std::vector<std::string> args,
                        const std::function<void(pid_t)>& after_start = {}) {
        const fs::path out_path = stdout_target_.empty() ? dir_ / "stdout" : stdout_target_;
        const fs::path err_path = dir_ / "stderr";
        fs::remove(err_path);  // what an earlier run said must not pass for this one's
        const pid_t pid = fork();
        if (pid == 0) {
            std::freopen(out_path.c_str(), "w", stdout);
            std::freopen(err_path.c_str(), "w", stderr);
            if (in_child_) in_child_();
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        if (after_start) after_start(pid);
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        Outcome o;
        o.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
        o.signalled = WIFSIGNALED(wait_status);
        if (stdout_target_.empty()) o.out = read_file(out_path);
        o.err = read_file(err_path);
        return o;
    }

    // The files the runner left in its folder, apart from itself and the captured streams.
    std::vector<std::string> files_left() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            const std::string name = entry.path().filename().string();
            if (name != "pyrelite-cli" && name != "stdout" && name != "stderr") names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    bool history_written() const { return fs::exists(dir_ / "history.json"); }

    // Waits until the running runner has written `text` to its standard error, for at most 30 s.
    // Two minutes: only a failing case waits that long, and under a sanitizer, with every processor
    // busy with other tests, the small runs the cases wait for take tens of seconds.
    bool wait_for_error_output(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (read_file(dir_ / "stderr").find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

    pyrelite::testing::ScratchDirectory scratch_;
    const fs::path dir_{scratch_.path()};
    const fs::path exe_{dir_ / "pyrelite-cli"};
    fs::path stdout_target_;           // where the runner's standard output goes instead of a file to read
    std::function<void()> in_child_;  // runs in the child just before the runner starts
};

// A disk that is full after `bytes`, for this process and its children: writes beyond it fail with
// EFBIG (the signal that would kill the writer is ignored, as a full disk sends none).
void limit_file_size(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// A small custom image: a run of it takes a moment, and its PNG file about 20 KB.
const std::vector<std::string> tiny_run = {"run", "--width", "96", "--height", "96", "--samples", "1", "--depth", "3"};

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

std::vector<nlohmann::json> json_lines(const std::string& text) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

TEST_F(CliProcess, BadArgumentsGetOneLineStatusTwoAndStartNothing) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"run", "--bogus"},
        {"run", "--width", "abc"},
        {"run", "--width", "0"},
        {"run", "--samples", "-3"},
        {"run", "--height", "999999"},
        {"run", "--single", "--threads", "4"},
        {"run", "--single", "--multi"},
        {"run", "--tiles", "2040"},
        {"run", "--tiles", "x"},
        {"run", "--tiles", "2147483647"},
        {"run", "--tiles", "0-99999999999999999999"},
        {"run", "--repeat", "0"},
        {"run", "--repeat", "101"},
        {"run", "--repeat", "often"},
        {"run", "--repeat", "5", "--target-spread", "1"},
        {"run", "--repeat", "auto", "--max-runs", "2"},
        {"run", "--soak", "-1"},
        {"run", "--cooldown", "nan"},
        // An empty value (an unset shell variable) is never taken for "not given".
        {"run", "--tiles", ""},
        {"run", "--image", ""},
        {"run", "--threads", ""},
        {"history", "--delete", ""},
        {"history", "--delete", "many"},
        {"frobnicate"},
        {"stress", "--minutes", "0"},
        {"stress", "--minutes", "soon"},
        {"stress", "--threads", "0"},
        {"scaling", "--threads", "0"},
        {"scaling", "--threads", "1,,2"},
        {"scaling", "--seconds", "0"},
        {"compare"},
        {"compare", "--type", "quad", "results.jsonl"},
        {"compare", "--json", "--csv", "results.jsonl"},
        {"compare", "--by", "speed", "results.jsonl"},
        {"compare", "--group", "all", "results.jsonl"},
        {"compare", "--fail-below", "5", "results.jsonl"},
        {"compare", "--baseline", "baseline.jsonl", "--fail-below", "101", "results.jsonl"},
        {"compare", "--salt", "x", "results.jsonl"},
        // Not a number passes a range check, and would never fail: refused.
        {"compare", "--baseline", "baseline.jsonl", "--fail-below", "nan", "results.jsonl"},
        {"compare", "--baseline", "baseline.jsonl", "--fail-below", "5 ", "results.jsonl"},
        {"compare", "--undetermined", "maybe", "results.jsonl"},
        {"compare", "--a", "before.jsonl"},
        {"compare", "--a", "before.jsonl", "--b", "after.jsonl", "--margin", "NaN"},
        {"report"},
        {"report", "-o", "", "results.jsonl"},
        {"report", "-", "-"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 2) << shown;
        EXPECT_EQ(o.out, "") << shown;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << shown << "\n" << o.err;
        EXPECT_NE(o.err.find("--help"), std::string::npos) << shown << "\n" << o.err;
        EXPECT_EQ(o.err.find("tiles  "), std::string::npos) << "no run may start: " << shown;
    }
    EXPECT_FALSE(history_written());
    // An option mistyped is named, with the one it most likely meant.
    EXPECT_EQ(run({"run", "--thread", "4"}).err,
              "pyrelite-cli: unknown option --thread (did you mean --threads?). See 'pyrelite-cli run --help'.\n");
    EXPECT_EQ(run({"compare", "--fail-belo=5", "x.jsonl"}).err,
              "pyrelite-cli: unknown option --fail-belo (did you mean --fail-below?). See 'pyrelite-cli compare "
              "--help'.\n");
    EXPECT_EQ(run({"history", "--frobnicate"}).err,
              "pyrelite-cli: unknown option --frobnicate. See 'pyrelite-cli history --help'.\n");
    EXPECT_EQ(run({"bench"}).err,
              "pyrelite-cli: unknown subcommand 'bench' (run, verify, info, history, stress, scaling, compare, report). "
              "See 'pyrelite-cli --help'.\n");
}

// Every option of compare reaches the comparison: the runner prints what the command prints given those
// options, and each case's options change what it prints (or its fixture could not tell them apart).
TEST_F(CliProcess, CompareGetsTheOptionsTyped) {
    using pyrelite::CompareOptions;
    using pyrelite::testing::run_line;
    const std::string fleet = (dir_ / "fleet.jsonl").string(), apart = (dir_ / "apart.jsonl").string(),
                      baseline = (dir_ / "baseline.jsonl").string();
    std::ofstream(fleet) << pyrelite::testing::json_lines_text(
        {run_line({.type = pyrelite::RunType::multi, .score = 1000, .cpu = "Shared", .computer_name = "node-01"}),
         run_line({.type = pyrelite::RunType::multi, .score = 990, .cpu = "Shared", .computer_name = "node-02"}),
         run_line({.type = pyrelite::RunType::single,
                   .threads = 1,
                   .score = 200,
                   .cpu = "Shared",
                   .computer_name = "node-01"})});
    std::ofstream(apart) << pyrelite::testing::json_lines_text(
        {run_line({.cpu = "One", .computer_name = "node-01"}), run_line({.cpu = "Other", .computer_name = "node-02"})});
    std::ofstream(baseline) << pyrelite::testing::json_lines_text(
        {run_line({.score = 2000, .cpu = "Shared", .computer_name = "node-09"})});
    using pyrelite::CompareBy, pyrelite::CompareFormat, pyrelite::CompareGrouping, pyrelite::RunType;
    const struct {
        std::vector<std::string> options;
        std::function<void(CompareOptions&)> expected;  // the options the command should get
        std::string file = "";
    } cases[] = {
        {{"--type", "single"}, [](CompareOptions& o) { o.type = RunType::single; }},
        {{"--json"}, [](CompareOptions& o) { o.format = CompareFormat::json; }},
        {{"--csv"}, [](CompareOptions& o) { o.format = CompareFormat::csv; }},
        {{"--by", "energy"}, [](CompareOptions& o) { o.by = CompareBy::energy; }},
        {{"--group", "none"}, [](CompareOptions& o) { o.group = CompareGrouping::none; }},
        {{"--group", "cpu"}, [](CompareOptions& o) { o.group = CompareGrouping::cpu; }, apart},
        {{"--anonymize", "--salt", "fleet salt"},
         [](CompareOptions& o) {
             o.anonymize = true;
             o.salt = "fleet salt";
         }},
        {{"--baseline", baseline, "--fail-below", "5"},
         [&](CompareOptions& o) {
             o.baseline = baseline;
             o.fail_below_percent = 5.0;
         }},
        {{"--baseline", baseline, "--fail-below", "5", "--undetermined", "pass"},
         [&](CompareOptions& o) {
             o.baseline = baseline;
             o.fail_below_percent = 5.0;
             o.undetermined = pyrelite::UndeterminedPolicy::pass;
         }},
        {{"--baseline", baseline, "--margin", "50"},
         [&](CompareOptions& o) {
             o.baseline = baseline;
             o.margin_percent = 50.0;
         }},
        {{"--expect", "node-01,node-07"}, [](CompareOptions& o) { o.expect = "node-01,node-07"; }},
    };
    const auto compared = [](const CompareOptions& options) {
        std::istringstream no_input;
        std::ostringstream out, err;
        Outcome o;
        o.status = pyrelite::run_compare_command(options, no_input, out, err);
        o.out = out.str();
        o.err = err.str();
        return o;
    };
    for (const auto& c : cases) {
        const std::string shown = "compare " + c.options.front() + " ...";
        CompareOptions options;
        options.files = {c.file.empty() ? fleet : c.file};
        const Outcome unchanged = compared(options);
        c.expected(options);
        const Outcome expected = compared(options);
        const Outcome o = run(std::vector<std::string>{"compare"} + c.options + options.files);
        EXPECT_EQ(o.status, expected.status) << shown << "\n" << o.err;
        EXPECT_EQ(o.out, expected.out) << shown;
        EXPECT_EQ(o.err, expected.err) << shown;
        if (c.options.back() != "pass") {
            EXPECT_NE(expected.out, unchanged.out) << shown << ": the fixture cannot show the option";
        } else {
            EXPECT_NE(expected.status, compared([&] {
                                           CompareOptions without = options;
                                           without.undetermined = pyrelite::UndeterminedPolicy::own_status;
                                           return without;
                                       }())
                                           .status)
                << shown << ": the fixture cannot show the option";
        }
    }
    // Two sets: every file after --a is set A's, after --b set B's.
    CompareOptions sets;
    sets.a_files = {fleet, baseline};
    sets.b_files = {apart};
    const Outcome o = run({"compare", "--a", fleet, baseline, "--b", apart, "--json"});
    sets.format = CompareFormat::json;
    const Outcome expected = compared(sets);
    EXPECT_EQ(o.status, expected.status) << o.err;
    EXPECT_EQ(o.out, expected.out);
    EXPECT_NE(o.out.find("\"comparisons\""), std::string::npos) << o.out;
}

// The sweep as a script runs it: the worker counts and the time asked for, and one JSON object per point.
TEST_F(CliProcess, ScalingMeasuresTheWorkerCountsAskedFor) {
    const Outcome o = run({"scaling", "--threads", "2", "--seconds", "1", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("Scaling: 2 points of about 1.0 s each"), std::string::npos) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 3u) << o.out;
    EXPECT_EQ(lines[0]["workers"], 1) << "the base of the speed-up is always measured";
    EXPECT_EQ(lines[1]["workers"], 2);
    EXPECT_EQ(lines[2]["event"], "summary");
    EXPECT_EQ(lines[2]["result"], "complete");
}

// A real series of runs, as the runner printed it, made into a page and read back from it.
// Each point's line is printed as it is measured: a sweep killed half-way (a job's time limit, an
// out-of-memory killer) leaves the points it measured, each with its speed-up.
TEST_F(CliProcess, AKilledSweepKeepsThePointsItMeasured) {
    const Outcome o = run({"scaling", "--threads", "1,2", "--seconds", "1", "--json"}, [&](pid_t pid) {
        EXPECT_TRUE(wait_for_error_output("[2/2]"));
        kill(pid, SIGKILL);
    });
    EXPECT_TRUE(o.signalled);
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 1u) << o.out;
    EXPECT_EQ(lines[0]["event"], "point");
    EXPECT_EQ(lines[0]["workers"], 1);
    EXPECT_DOUBLE_EQ(lines[0]["speed_up"].get<double>(), 1.0);
}

TEST_F(CliProcess, TheReportOfARealSeriesIsAPageThatCompareReadsBack) {
    const fs::path runs = dir_ / "runs.jsonl", page = dir_ / "report.html";
    stdout_target_ = runs;
    ASSERT_EQ(run(tiny_run + std::vector<std::string>{"--repeat", "2", "--json", "--no-history"}).status, 0);
    stdout_target_.clear();

    const Outcome written = run({"report", runs.string(), "-o", page.string()});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, "Wrote " + page.string() + " (" + std::to_string(fs::file_size(page)) +
                               " bytes): 2 runs and 1 repeated series.\n");
    const Outcome to_stdout = run({"report", runs.string(), "-o", "-"});
    EXPECT_EQ(to_stdout.status, 0);
    EXPECT_EQ(to_stdout.out, read_file(page));
    EXPECT_EQ(to_stdout.err, "");

    const Outcome compared = run({"compare", "--json", page.string()});
    EXPECT_EQ(compared.status, 0) << compared.err;
    EXPECT_EQ(nlohmann::json::parse(compared.out)["not_ranked"].size(), 2u) << "custom runs, as in the lines";
}

TEST_F(CliProcess, HelpAndVersion) {
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("run"), std::string::npos);
    EXPECT_NE(help.out.find("verify"), std::string::npos);
    const Outcome run_help = run({"run", "--help"});
    EXPECT_EQ(run_help.status, 0);
    EXPECT_NE(run_help.out.find("--tiles"), std::string::npos);
    EXPECT_EQ(run_help.out.find("Excludes"), std::string::npos) << run_help.out;
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find(pyrelite::program_version), std::string::npos);
}

TEST_F(CliProcess, CustomRunPrintsJsonButIsNeitherScoredNorRecorded) {
    const Outcome o = run({"run", "--both", "--threads", "2", "--width", "64", "--height", "40", "--samples", "2",
                           "--depth", "4", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 2u) << o.out;
    EXPECT_EQ(lines[0]["type"], "single");
    EXPECT_EQ(lines[1]["type"], "multi");
    EXPECT_EQ(lines[1]["threads"], 2);
    for (const auto& j : lines) {
        EXPECT_TRUE(j["custom"].get<bool>());
        EXPECT_TRUE(j["score"].is_null());
        EXPECT_TRUE(j["verified"].is_null());
        EXPECT_EQ(j["config"]["width"], 64);
        EXPECT_EQ(j["sha256"].get<std::string>().size(), 64u);
        EXPECT_EQ(j["tiles_rendered"], 4);  // 64 x 40 in tiles of 32: 2 x 2
        EXPECT_TRUE(j["system"].is_object());
        // Linux always counts stolen time and tells its architecture.
        ASSERT_TRUE(j.contains("steal_share")) << j;
        EXPECT_GE(j["steal_share"].get<double>(), 0.0);
        EXPECT_LE(j["steal_share"].get<double>(), 1.0);
        EXPECT_TRUE(j["emulated"].is_boolean()) << j;
    }
    // The image does not depend on the worker count.
    EXPECT_EQ(lines[0]["sha256"], lines[1]["sha256"]);
    // Under an emulator (the ARM64 build's tests) that comes first.
    const bool emulated = lines[0].value("emulated", false);
    EXPECT_NE(o.err.find(emulated ? "the time measures the emulator" : "a custom configuration is not a benchmark score"),
              std::string::npos)
        << o.err;
    EXPECT_FALSE(history_written());
}

// Lines for publishing carry a pseudonym for the machine's name: the same with the same salt, from --salt or
// from the salt kept in the user's data folder.
TEST_F(CliProcess, AnonymizedRunsNameTheMachineByAStablePseudonym) {
    const Outcome info = run({"info", "--json"});
    ASSERT_EQ(info.status, 0) << info.err;
    const std::string name = nlohmann::json::parse(info.out)["computer_name"];
    const std::vector<std::string> tiny_json = {"run", "--width", "32", "--height", "32", "--samples", "1", "--depth",
                                                "2", "--json", "--anonymize"};

    Outcome o = run(tiny_json + std::vector<std::string>{"--salt", "fleet salt"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_lines(o.out).at(0)["system"]["computer_name"], pyrelite::pseudonym("fleet salt", name));
    EXPECT_EQ(o.out.find("\"" + name + "\""), std::string::npos) << "the name appears nowhere in the lines";

    const fs::path data = dir_ / "data";
    in_child_ = [data] { setenv("XDG_DATA_HOME", data.c_str(), 1); };
    o = run(tiny_json);
    ASSERT_EQ(o.status, 0) << o.err;
    const std::string salt = read_file(data / "pyrelite" / "pseudonym-salt");
    ASSERT_EQ(salt.size(), 65u) << "32 random bytes as hex, and a line break";
    const std::string pseudonym = json_lines(o.out).at(0)["system"]["computer_name"];
    EXPECT_EQ(pseudonym, pyrelite::pseudonym(salt.substr(0, 64), name));
    EXPECT_NE(o.err.find(pseudonym), std::string::npos) << o.err;
    o = run(tiny_json);
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(json_lines(o.out).at(0)["system"]["computer_name"], pseudonym) << "the kept salt, not a new one";

    EXPECT_EQ(run({"run", "--anonymize"}).status, 2) << "a pseudonym is for the JSON lines";
    EXPECT_EQ(run({"run", "--json", "--salt", "x"}).status, 2);
}

// Held to one processor (as taskset or a container's cpuset would), the runner's multi-core run uses one
// worker, says why before the run, and its JSON tells the processors used from the machine's.
TEST_F(CliProcess, AMultiCoreRunUsesTheProcessorsThisProcessMayUse) {
    cpu_set_t original;
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    const int machine = static_cast<int>(std::thread::hardware_concurrency());
    if (machine < 2 || CPU_COUNT(&original) < 2) GTEST_SKIP() << "needs a process free to use two processors";
    int first = 0;
    while (!CPU_ISSET(first, &original)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the child inherits it
    const Outcome o = run({"run", "--multi", "--width", "64", "--height", "40", "--samples", "1", "--depth", "3", "--json"});
    const Outcome info = run({"info", "--json"});
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);

    ASSERT_EQ(o.status, 0) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 1u) << o.out;
    EXPECT_EQ(lines[0]["threads"], 1);
    EXPECT_EQ(lines[0]["logical_threads"], machine);
    EXPECT_EQ(lines[0]["usable_processors"], 1);
    EXPECT_EQ(lines[0]["processor_limit"], "CPU affinity");
    EXPECT_NE(o.err.find("This process may use 1 of the machine's " + std::to_string(machine) +
                         " logical processors (CPU affinity): a multi-core run uses 1 worker."),
              std::string::npos)
        << o.err;
    ASSERT_EQ(info.status, 0) << info.err;
    const nlohmann::json facts = nlohmann::json::parse(info.out);
    EXPECT_EQ(facts["logical_threads"], machine);
    EXPECT_EQ(facts["usable_processors"], 1);
}

TEST_F(CliProcess, SpotCheckOfStandardTilesIsVerifiedAndWritesThePng) {
    const fs::path png = dir_ / "spot.png";
    const Outcome o = run({"run", "--single", "--tiles", "0", "--json", "--image", png.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0]["verified"].get<bool>());
    EXPECT_TRUE(lines[0]["partial"].get<bool>());
    EXPECT_TRUE(lines[0]["score"].is_null());
    EXPECT_FALSE(history_written()) << "a partial run is never recorded";

    const std::string bytes = read_file(png);
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // IHDR: width and height, big-endian, at bytes 16 and 20.
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
               (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
    };
    EXPECT_EQ(be32(16), 1920u);
    EXPECT_EQ(be32(20), 1080u);
}

// An image that cannot be written whole is a failure that says why, and leaves no partial file behind:
// neither a truncated image nor a temporary one, and an image already there keeps its content.
TEST_F(CliProcess, AnImageThatCannotBeWrittenIsAFailureAndLeavesNoPartialFile) {
    const std::string old_image = "an image from an earlier run";
    std::ofstream(dir_ / "kept.png") << old_image;
    const struct {
        std::string path;
        rlim_t file_size_limit;  // 0: none
        const char* says;
    } cases[] = {
        {"/dev/full", 0, "not a regular file"},
        {(dir_ / "no-such-dir" / "x.png").string(), 0, "No such file or directory"},
        {dir_.string(), 0, "not a regular file"},
        {(dir_ / "new.png").string(), 4000, "File too large"},  // the disk fills up during the write
        {(dir_ / "kept.png").string(), 4000, "File too large"},
    };
    for (const auto& c : cases) {
        in_child_ = [&] {
            if (c.file_size_limit) limit_file_size(c.file_size_limit);
        };
        const Outcome o = run(tiny_run + std::vector<std::string>{"--image", c.path});
        EXPECT_EQ(o.status, 1) << c.path;
        EXPECT_NE(o.err.find("could not write the image to " + c.path + ": "), std::string::npos) << o.err;
        EXPECT_NE(o.err.find(c.says), std::string::npos) << o.err;
        EXPECT_EQ(o.out.find("Image written"), std::string::npos) << o.out;
        EXPECT_EQ(files_left(), std::vector<std::string>{"kept.png"}) << c.path;
    }
    EXPECT_EQ(read_file(dir_ / "kept.png"), old_image);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(CliProcess, AnImageReplacesTheFileALinkNames) {
    fs::create_directory(dir_ / "images");
    std::ofstream(dir_ / "images" / "latest.png") << "old";
    fs::create_symlink("images/latest.png", dir_ / "link.png");
    const Outcome o = run(tiny_run + std::vector<std::string>{"--image", (dir_ / "link.png").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "link.png"));
    EXPECT_EQ(read_file(dir_ / "images" / "latest.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// Output that a script reads must not vanish into a full disk while the exit status says all is well.
TEST_F(CliProcess, AFailedWriteToStandardOutputIsAFailure) {
    std::ofstream(dir_ / "history.json") << R"({"runs": [{"type": "single", "score": 812}]})";
    const std::vector<std::vector<std::string>> cases = {
        tiny_run + std::vector<std::string>{"--json"},
        tiny_run,
        {"history", "--json"},
        {"history"},
        {"info", "--json"},
        {"info"},
    };
    stdout_target_ = "/dev/full";
    for (const auto& args : cases) {
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 1) << args[0];
        EXPECT_NE(o.err.find("pyrelite-cli: could not write to standard output: No space left on device\n"),
                  std::string::npos)
            << o.err;
    }
}

// A reader that has gone (`run --json | head -n0`) and a file-size limit (`ulimit -f`) make a write fail:
// said, and a failure, never a signal that kills the runner before it has finished what it began.
TEST_F(CliProcess, AWriteThatCannotBeMadeIsAFailureNeverASignal) {
    in_child_ = [] {
        int ends[2];
        if (pipe(ends) != 0) _exit(126);
        close(ends[0]);  // nobody will read
        dup2(ends[1], STDOUT_FILENO);
    };
    Outcome o = run(tiny_run + std::vector<std::string>{"--json"});
    EXPECT_FALSE(o.signalled) << o.status;
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("  time      "), std::string::npos) << "the run finished and was reported\n" << o.err;
    EXPECT_NE(o.err.find("could not write to standard output: Broken pipe"), std::string::npos) << o.err;

    std::ofstream(dir_ / "runs.jsonl") << pyrelite::testing::json_lines_text({pyrelite::testing::run_line({})});
    in_child_ = [] {
        const rlimit limit{4096, 4096};  // the page is larger; the signal keeps its default, as in a shell
        setrlimit(RLIMIT_FSIZE, &limit);
    };
    o = run({"report", (dir_ / "runs.jsonl").string(), "-o", (dir_ / "page.html").string()});
    EXPECT_FALSE(o.signalled) << o.status;
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("cannot write the report to " + (dir_ / "page.html").string() + " (File too large)"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(files_left(), std::vector<std::string>{"runs.jsonl"}) << "no page, and no temporary file";
}

// An installed copy records in the user's data folder: where that cannot be (a file in a folder's
// place), a run that would be recorded is refused before it starts, not after its minutes.
TEST_F(CliProcess, ARunThatCouldNotBeRecordedIsRefusedBeforeItStarts) {
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "share" / "pyrelite");
    std::ofstream(dir_ / "share" / "pyrelite" / "installed.txt");
    fs::copy_file(exe_, dir_ / "bin" / "pyrelite-cli");
    in_child_ = [] { setenv("XDG_DATA_HOME", "/dev/null", 1); };
    const auto started = std::chrono::steady_clock::now();
    const Outcome o = run_program(dir_ / "bin" / "pyrelite-cli", {"run", "--single"});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.err,
              "pyrelite-cli: no run can be recorded in /dev/null/pyrelite/history.json: /dev/null is not a folder, "
              "and no file can be made in it; --no-history runs without recording\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30)) << "no run was started";
}

// A folder redirected as standard input (`compare - < results/`) reads as nothing at all: said as
// what it is, not as an empty file.
TEST_F(CliProcess, StandardInputThatIsAFolderIsNamedSo) {
    const std::string folder = dir_.string();
    in_child_ = [folder] {
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || dup2(fd, STDIN_FILENO) < 0) _exit(126);
    };
    const Outcome o = run({"compare", "-"});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "pyrelite-cli: (standard input): is a folder, not a results file\n");
}

TEST_F(CliProcess, RunningOutOfMemoryIsOneLineAndStatusOne) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers reserve far more address space than the limit allows";
#endif
    in_child_ = [] {
        const rlimit limit{768u << 20, 768u << 20};  // 768 MB of address space; the frame alone needs 1 GB
        setrlimit(RLIMIT_AS, &limit);
    };
    const Outcome o = run({"run", "--width", "16384", "--height", "16384", "--samples", "1", "--depth", "1"});
    EXPECT_EQ(o.status, 1) << o.err;
    const std::string last_line = o.err.substr(o.err.rfind('\n', o.err.size() - 2) + 1);
    EXPECT_EQ(last_line.rfind("pyrelite-cli: out of memory", 0), 0u) << o.err;
    EXPECT_EQ(o.err.find("terminate"), std::string::npos) << o.err;
}

// A repeated custom run: every run timed and printed, then one summary by the times, as no score exists.
TEST_F(CliProcess, RepeatedRunsEndWithASummaryOfTheirTimes) {
    const Outcome o = run(tiny_run + std::vector<std::string>{"--repeat", "3", "--json"});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 4u) << o.out;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i]["custom"], true);
    const nlohmann::json& summary = lines[3];
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["cancelled"], false);
    ASSERT_EQ(summary["types"].size(), 1u);
    EXPECT_EQ(summary["types"][0]["runs"], 3);
    EXPECT_EQ(summary["types"][0]["of"], "time_seconds");
    // The series' environment: the most stolen time of its runs.
    ASSERT_TRUE(summary.contains("steal_share")) << summary;
    double most_stolen = 0;
    for (std::size_t i = 0; i < 3; ++i) most_stolen = std::max(most_stolen, lines[i]["steal_share"].get<double>());
    EXPECT_EQ(summary["steal_share"], most_stolen);
    EXPECT_EQ(summary["emulated"], lines[0]["emulated"]);
    // A worker per processor this process may use, as the runner counts them: held to one
    // (taskset -c 0), the runs are single-core ones.
    const int workers = lines[0]["usable_processors"].get<int>();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(lines[i]["threads"], workers);
    const bool multi = workers > 1;
    for (const std::string& text :
         {std::string("Run 1 of 3: ") + (multi ? "Multi-core" : "Single-core") + " run", std::string("Run 3 of 3: "),
          std::string("Summary of 3 ") + (multi ? "multi" : "single") + "-core runs: times "}) {
        EXPECT_NE(o.err.find(text), std::string::npos) << text << "\n" << o.err;
    }
    EXPECT_FALSE(history_written());
}

// An automatic series, soaked and cooled: at least three runs, each line and the summary saying what
// each run was given, and why the series stopped.
TEST_F(CliProcess, AnAutomaticSeriesSaysItsRuleAndRecordsSoakAndCooldown) {
    const Outcome o = run(tiny_run + std::vector<std::string>{"--repeat", "auto", "--max-runs", "4", "--soak", "0.3",
                                                              "--cooldown", "0.2", "--json"});
    EXPECT_EQ(o.status, 0) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_GE(lines.size(), 4u) << o.out;
    ASSERT_LE(lines.size(), 5u) << o.out;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["soak_seconds"], 0.3) << lines[i];
        EXPECT_EQ(lines[i]["cooldown_seconds"], 0.2) << lines[i];
    }
    const nlohmann::json& summary = lines.back();
    EXPECT_EQ(summary["rule"]["kind"], "auto");
    EXPECT_EQ(summary["runs_planned"], 4);
    EXPECT_EQ(summary["runs_done"], static_cast<int>(lines.size()) - 1);
    EXPECT_FALSE(summary["stopped_because"].get<std::string>().empty()) << summary;
    for (const char* text : {"Run 1 of at most 4: ", "Soaking: standard tiles on ", " checked, none wrong.",
                             "Cooling down for 0.2 s", "Series: --repeat auto: at least 3 runs"}) {
        EXPECT_NE(o.err.find(text), std::string::npos) << text << "\n" << o.err;
    }
    // The first pause comes between the first run and the second.
    EXPECT_GT(o.err.find("Cooling down"), o.err.find("Run 1 of")) << o.err;
    EXPECT_LT(o.err.find("Cooling down"), o.err.find("Run 2 of")) << o.err;
}

// A cancel in the middle of a series keeps the runs completed and summarises them.
TEST_F(CliProcess, ACancelledSeriesSummarisesTheRunsCompleted) {
    // Each run about half a second of one processor's work (tens of seconds under the sanitizers on a
    // loaded machine, within the two minutes the test waits for the second to begin); the last three
    // still take far longer than the signal needs to arrive.
    const Outcome o = run({"run", "--single", "--width", "64", "--height", "64", "--samples", "64", "--repeat", "5",
                           "--json"},
                          [&](pid_t pid) {
                              EXPECT_TRUE(wait_for_error_output("Run 2 of 5: ")) << "the second run never began";
                              kill(pid, SIGINT);
                          });
    EXPECT_EQ(o.status, 130) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_GE(lines.size(), 2u) << o.out;
    const nlohmann::json& summary = lines.back();
    EXPECT_EQ(summary["event"], "summary");
    EXPECT_EQ(summary["cancelled"], true);
    EXPECT_EQ(summary["types"][0]["runs"], lines.size() - 1) << "every completed run, and only those";
    EXPECT_NE(o.err.find("Summary of the "), std::string::npos) << o.err;
}

// Ctrl-C, SIGTERM and a closed terminal (SIGHUP) all cancel the run as the window's Cancel does.
TEST_F(CliProcess, ASignalCancelsTheRunWithStatus130AndRecordsNothing) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // About a hundred slow tiles: far longer than the test waits.
        const Outcome o = run({"run", "--single", "--width", "320", "--height", "320", "--samples", "256"},
                              [&](pid_t pid) {
                                  wait_for_error_output(" tiles ");  // the run has started
                                  kill(pid, signal);
                              });
        EXPECT_EQ(o.status, 130) << strsignal(signal) << "\n" << o.err;
        EXPECT_FALSE(o.signalled) << strsignal(signal);
        EXPECT_NE(o.err.find("Cancelled after "), std::string::npos) << o.err;
        EXPECT_FALSE(history_written());
    }
}

// With far more workers than processors the tiles in progress take long to finish: the first Ctrl-C
// says at once what the run waits for, and a second one quits without waiting.
TEST_F(CliProcess, TheFirstInterruptSaysWhatItWaitsForAndASecondQuitsAtOnce) {
    using Clock = std::chrono::steady_clock;
    bool acknowledged = false;
    Clock::duration acknowledgement{}, quitting{};
    Clock::time_point second_signal;
    // 64 tiles in progress, each several seconds of one processor's work.
    const Outcome o = run({"run", "--threads", "64", "--width", "512", "--height", "512", "--samples", "256"},
                          [&](pid_t pid) {
                              if (!wait_for_error_output(" tiles ")) return;
                              std::this_thread::sleep_for(std::chrono::milliseconds(500));
                              const auto first_signal = Clock::now();
                              kill(pid, SIGINT);
                              acknowledged = wait_for_error_output("Cancelling: waiting for the ");
                              acknowledgement = Clock::now() - first_signal;
                              second_signal = Clock::now();
                              kill(pid, SIGINT);
                          });
    quitting = Clock::now() - second_signal;
    EXPECT_TRUE(acknowledged) << o.err;
    // Every worker is on a tile once it has had its turn to start; on a busy machine not all have yet.
    const std::size_t said = o.err.find("Cancelling: waiting for the ");
    ASSERT_NE(said, std::string::npos) << o.err;
    const int in_progress = std::atoi(o.err.c_str() + said + std::strlen("Cancelling: waiting for the "));
    EXPECT_GE(in_progress, 1) << o.err;
    EXPECT_LE(in_progress, 64) << o.err;
    EXPECT_NE(o.err.find(" in progress; Ctrl-C again quits at once.\n", said), std::string::npos) << o.err;
    EXPECT_LT(acknowledgement, std::chrono::seconds(5)) << "the tiles in progress take far longer";
    EXPECT_LT(quitting, std::chrono::seconds(5)) << "the tiles in progress take far longer";
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_FALSE(o.signalled);
    EXPECT_NE(o.err.find("warning: 64 worker threads on "), std::string::npos) << o.err;
    EXPECT_FALSE(history_written());
}

using pyrelite::testing::Inhibitor;
using pyrelite::testing::pyrelite_inhibitor;

#if PYRELITE_HAVE_SD_BUS
TEST_F(CliProcess, KeepsTheMachineAwakeWhileItRunsAndNoLonger) {
    if (const std::string missing = pyrelite::testing::missing_bus_tools(); !missing.empty()) GTEST_SKIP() << missing;
    pyrelite::testing::LogindMock logind;
    const auto none = [](const std::vector<Inhibitor>& list) { return list.empty(); };
    const auto some = [](const std::vector<Inhibitor>& list) { return !list.empty(); };
    const std::vector<std::string> few_seconds = {"run", "--single", "--width", "128", "--height", "72",
                                                  "--samples", "16", "--depth", "10", "--json"};
    const std::vector<std::string> long_run = {"run", "--single", "--width", "320", "--height", "320", "--samples", "256"};
    struct Case {
        const char* ending;
        int signal;  // sent once the inhibitor is seen; 0: the run ends by itself
        int status;
        const std::vector<std::string>& args;
    } cases[] = {
        {"completed", 0, 0, few_seconds},
        {"cancelled", SIGINT, 130, long_run},
        {"killed", SIGKILL, 128 + SIGKILL, long_run},
    };
    for (const Case& c : cases) {
        std::vector<Inhibitor> during;
        const Outcome o = run(c.args, [&](pid_t pid) {
            during = logind.wait_for(some);
            if (c.signal) kill(pid, c.signal);
        });
        EXPECT_EQ(o.status, c.status) << c.ending << "\n" << o.err;
        EXPECT_EQ(during, std::vector<Inhibitor>{pyrelite_inhibitor}) << c.ending;
        EXPECT_EQ(logind.wait_for(none, 5).size(), 0u) << "an inhibitor outlived the run that was " << c.ending;
        EXPECT_EQ(o.err.find("could not keep the machine awake"), std::string::npos) << o.err;
        if (c.signal == 0) {
            const auto lines = json_lines(o.out);
            ASSERT_EQ(lines.size(), 1u) << o.out;
            EXPECT_TRUE(lines[0]["kept_awake"].get<bool>());
            EXPECT_FALSE(lines[0].contains("suspended_seconds")) << "the machine did not sleep";
        }
    }
}
#endif

TEST_F(CliProcess, WithoutASystemBusEveryRunCompletesAfterOneNote) {
    pyrelite::testing::NoSystemBus no_bus;
    const Outcome o = run({"run", "--both", "--threads", "2", "--width", "64", "--height", "40", "--samples", "2",
                           "--depth", "4", "--json"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(count_of(o.err, "note: could not keep the machine awake: "), 1u) << o.err;
#if PYRELITE_HAVE_SD_BUS
    EXPECT_EQ(count_of(o.err, "could not keep the machine awake: the system bus is not reachable (No such file or directory)."), 1u)
        << o.err;
#endif
    EXPECT_EQ(o.out.find("note"), std::string::npos) << "standard output holds the JSON lines only";
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 2u) << o.out;
    for (const auto& j : lines) EXPECT_FALSE(j["kept_awake"].get<bool>());
}

TEST_F(CliProcess, ARunTheMachineSleptThroughIsNotScoredTheNextRunGoesOnAndTheStatusIsOne) {
    const fs::path shim = pyrelite::testing::suspend_shim_path();
    if (shim.empty()) GTEST_SKIP() << "a statically linked runner cannot be given other clocks";
    pyrelite::testing::ScopedEnvironment preload("LD_PRELOAD", shim.string());
    // In a build with AddressSanitizer, its runtime would otherwise insist on being loaded first.
    const char* asan = std::getenv("ASAN_OPTIONS");
    pyrelite::testing::ScopedEnvironment asan_order(
        "ASAN_OPTIONS", std::string(asan && *asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0");
    const Outcome o = run({"run", "--both", "--threads", "2", "--width", "64", "--height", "40", "--samples", "2",
                           "--depth", "4", "--json"});
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(count_of(o.err, "  score     none: interrupted by a suspend of 30 s\n"), 2u) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_EQ(lines.size(), 2u) << "the multi-core run follows the interrupted single-core one\n" << o.out;
    for (const auto& j : lines) {
        EXPECT_TRUE(j["score"].is_null());
        EXPECT_NEAR(j["suspended_seconds"].get<double>(), 30.0, 0.01);  // the two clocks are read a moment apart
    }
    EXPECT_FALSE(history_written());
}

TEST_F(CliProcess, InterruptedStressTestPrintsItsSummaryAndExits130) {
    const Outcome o = run({"stress", "--threads", "1", "--json"}, [&](pid_t pid) {
        wait_for_error_output("Ctrl-C stops it.");  // the test has started
        kill(pid, SIGINT);
    });
    EXPECT_EQ(o.status, 130) << o.err;
    EXPECT_NE(o.err.find("Cancelled after "), std::string::npos) << o.err;
    const auto lines = json_lines(o.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back()["event"], "summary");
    EXPECT_EQ(lines.back()["result"], "cancelled");
    EXPECT_TRUE(lines.back()["emulated"].is_boolean()) << lines.back();
    EXPECT_TRUE(lines.back().contains("steal_share")) << lines.back();
}

// More workers than processors take turns, so that the end of a stress test waits for the tiles of
// the processors, not for one tile per worker: 512 of them, each at a share of a processor, would
// take minutes (2 processors: some 200 s in a Release build, far more under the sanitizers, where
// taking turns ends it within 40 s even on a machine loaded ten times over).
TEST_F(CliProcess, AStressTestWithMoreWorkersThanProcessorsWarnsAndEndsSoonAfterItsTime) {
    const auto began = std::chrono::steady_clock::now();
    const Outcome o = run({"stress", "--minutes", "0.01", "--threads", "512", "--json"});
    const auto took = std::chrono::steady_clock::now() - began;
    EXPECT_LT(took, std::chrono::seconds(120)) << "a tile of each worker was waited for\n" << o.err;
    if (std::thread::hardware_concurrency() < 512) {
        EXPECT_NE(o.err.find("warning: 512 worker threads on the "), std::string::npos) << o.err;
    }
    const auto lines = json_lines(o.out);
    ASSERT_FALSE(lines.empty()) << o.err;
    const nlohmann::json& summary = lines.back();
    // On a busy machine the workers may still be building their scenes when the 0.6 s are up.
    const bool checked = summary["tiles_checked"].get<std::int64_t>() > 0;
    EXPECT_EQ(summary["result"], checked ? "pass" : "nothing_checked") << o.err;
    EXPECT_EQ(o.status, checked ? 0 : 1) << o.err;
}

// A Ctrl-C says at once what the test waits for, a second quits at once, and a cancelled test never
// passes, however many tiles matched.
TEST_F(CliProcess, AnInterruptedStressTestSaysWhatItWaitsForAndNeverPasses) {
    using Clock = std::chrono::steady_clock;
    struct Case {
        int interrupts;
    } cases[] = {{1}, {2}};
    for (const Case& c : cases) {
        bool told = false;
        Clock::time_point last_signal;
        const Outcome o = run({"stress", "--threads", "64", "--json"}, [&](pid_t pid) {
            if (!wait_for_error_output("Ctrl-C stops it.")) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            last_signal = Clock::now();
            kill(pid, SIGINT);
            told = wait_for_error_output("Cancelling: waiting for the ");
            EXPECT_LT(Clock::now() - last_signal, std::chrono::seconds(5)) << "the Ctrl-C went unanswered";
            if (c.interrupts == 2) {
                last_signal = Clock::now();
                kill(pid, SIGINT);
            }
        });
        EXPECT_TRUE(told) << c.interrupts << "\n" << o.err;
        EXPECT_NE(o.err.find(" in progress; Ctrl-C again quits at once.\n"), std::string::npos) << o.err;
        if (c.interrupts == 2) {
            EXPECT_LT(Clock::now() - last_signal, std::chrono::seconds(5)) << "not at once";
        }
        EXPECT_EQ(o.status, 130) << c.interrupts << "\n" << o.err;
        EXPECT_FALSE(o.signalled);
        EXPECT_EQ(o.err.find("PASS"), std::string::npos) << o.err;
        if (c.interrupts == 1) {
            EXPECT_NE(o.err.find("Cancelled after "), std::string::npos) << o.err;
            const auto lines = json_lines(o.out);
            ASSERT_FALSE(lines.empty()) << o.err;
            EXPECT_EQ(lines.back()["result"], "cancelled");
        }
    }
}

}  // namespace
