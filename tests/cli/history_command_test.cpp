// `pyrelite-cli history`: the listing, the document, and deleting a run by its listed number.
#include "cli/history_command.h"
#include "history/history_path.h"
#include "history/history_store.h"
#include "pyrelite_version.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pyrelite {
namespace {

namespace fs = std::filesystem;

const std::string this_version = program_version;

// Three runs recorded in the order E1, E2, E3, written compactly as a hand edit might leave them (each
// score still the program's own of its time). E1 was recorded before runs recorded their version.
const std::string three_runs =
    R"({"runs": [)"
    R"({"cpu": "Test CPU", "date": "2024-05-01T10:00:00", "score": 950, "threads": 1, "time_seconds": 126.3, "type": "single"},)"
    R"({"cpu": "Test CPU", "date": "2024-05-02T11:00:00", "score": 905, "threads": 16, "time_seconds": 132.5, "type": "multi", "version": ")" +
    this_version +
    R"("},)"
    R"({"cpu": "Test CPU", "date": "2024-05-03T12:00:00", "score": 812, "threads": 1, "time_seconds": 147.75, "type": "single", "version": ")" +
    this_version + R"("}]})";

// A version as the table's column shows it, padded to the width of its header, "Version".
std::string version_cell(const std::string& version) {
    return version + std::string(version.size() < 7 ? 7 - version.size() : 0, ' ');
}

struct Outcome {
    int status = -1;
    std::string out, err;
};

class HistoryCommand : public ::testing::Test {
protected:
    void write_history(const std::string& text) const { testing::write_text(path_, text); }
    std::string history_text() const { return testing::read_text(path_); }

    Outcome run(HistoryCommandOptions options, const std::string& read_only_path = {}) const {
        std::ostringstream out, err;
        const int status = run_history_command(options, path_, out, err, {}, read_only_path);
        return {status, out.str(), err.str()};
    }

    testing::ScratchDirectory dir_;
    std::string path_ = dir_.file("history.json");
};

TEST_F(HistoryCommand, ListsNewestFirstNumberedFromTheOldestWithThisVersionsBestScores) {
    write_history(three_runs);
    const Outcome listed = run({});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_EQ(listed.out, "History file: " + path_ + "\n" +
                              "#  Type  Score     Time  Version  Date\n"
                              "3  SC      812  147.8 s  " +
                              version_cell(this_version) +
                              "  2024-05-03T12:00:00\n"
                              "2  MC      905  132.5 s  " +
                              version_cell(this_version) +
                              "  2024-05-02T11:00:00\n"
                              "1  SC      950  126.3 s  <1.2     2024-05-01T10:00:00\n"
                              "Best of version " +
                              this_version +
                              ": SC 812  MC 905\n"
                              "Runs of other versions are listed but not counted as the best: another version may "
                              "measure other work. <1.2: recorded before version 1.2, which did not record it.\n");
    EXPECT_EQ(history_text(), three_runs);  // listing writes nothing
}

// Several runs of a type say how sure their median is, under the best scores, as the window does.
TEST_F(HistoryCommand, RepeatedRunsOfThisVersionSayHowSureTheirMedianIs) {
    std::string file = R"({"runs": [)";
    for (int score : {812, 790, 805, 820, 808, 800}) {
        // A time within the score's point, clear of rounding.
        file += R"({"score": )" + std::to_string(score) + R"(, "threads": 1, "time_seconds": )" +
                std::to_string(120000.0 / (score + 0.5)) + R"(, "type": "single", "version": ")" + this_version +
                R"("},)";
    }
    write_history(file + R"({"score": 905, "threads": 16, "time_seconds": 132.5, "type": "multi", "version": ")" +
                  this_version + R"("}]})");
    const Outcome listed = run({});
    // Six runs: their lowest and highest bound the median's 95 % interval.
    EXPECT_NE(listed.out.find("SC 820  MC 905\nSC, 6 runs: median 807, 95 % CI 790 to 820\n"), std::string::npos)
        << listed.out;
    EXPECT_EQ(listed.out.find("MC 16T"), std::string::npos) << "a single run has no spread to tell\n" << listed.out;
}

// A run whose figures do not add up (a hand edit, a damaged file) is listed, but neither the best nor
// in a median: the history judges its runs as compare judges a history's.
TEST_F(HistoryCommand, RunsWhoseFiguresDoNotAddUpAreNeverTheBest) {
    const std::string version = R"(, "version": ")" + this_version + R"("})";
    write_history(R"({"runs": [)"
                  R"({"score": 812, "threads": 1, "time_seconds": 147.75, "type": "single")" +
                  version + "," + R"({"score": 2147483647, "threads": 1, "time_seconds": 1e-300, "type": "single")" +
                  version + "," + R"({"score": 900, "threads": 1, "time_seconds": -133.3, "type": "single")" + version +
                  "," + R"({"score": 9000, "threads": 1, "time_seconds": 147.75, "type": "single")" + version + "," +
                  R"({"score": 905, "threads": 0, "time_seconds": 132.5, "type": "multi")" + version + "]}");
    const Outcome listed = run({});
    EXPECT_NE(listed.out.find("Best of version " + this_version +
                              ": SC 812  MC ---\n4 runs are listed but not "
                              "counted: the figures do not add up"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("2147483647"), std::string::npos) << "still listed\n" << listed.out;
}

TEST_F(HistoryCommand, WithoutRunsSaysSoAndCreatesNoFile) {
    const Outcome listed = run({});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.out, "History file: " + path_ + "\nNo results yet\n");
    EXPECT_FALSE(fs::exists(path_));
}

// A history of an older version alone has no best until this version records a run.
TEST_F(HistoryCommand, BestScoresOfThisVersionThatAreNotPositiveOrMissingShowAsDashes) {
    const struct {
        std::string file;
        bool other_versions;
    } cases[] = {
        {R"({"runs": [{"type": "single", "score": 0, "version": ")" + this_version +
             R"("}, {"type": "multi", "score": -4, "version": ")" + this_version + R"("}]})",
         false},
        {R"({"runs": [{"type": "single", "score": 812}, {"type": "multi", "score": 905, "version": "1.1.0"}]})",
         true},
    };
    for (const auto& c : cases) {
        write_history(c.file);
        const Outcome listed = run({});
        EXPECT_NE(listed.out.find("Best of version " + this_version + ": SC ---  MC ---\n"), std::string::npos)
            << listed.out;
        EXPECT_EQ(listed.out.find("Runs of other versions") != std::string::npos, c.other_versions) << listed.out;
    }
}

// The fault: a fixed width for the run number, so that from run 100000 on the rows shifted against the
// header. Every column is as wide as its widest cell, the scores and times as well.
TEST_F(HistoryCommand, ColumnsStayAlignedHoweverManyRunsAndHoweverLargeTheirNumbers) {
    std::string file = R"({"runs": [{"type": "multi", "score": -2147483648, "time_seconds": 1e12, "version": "1.10.200"})";
    for (int i = 1; i < 100000; ++i) file += R"(,{"type": "single"})";
    write_history(file + "]}");
    const Outcome listed = run({});
    std::istringstream lines(listed.out);
    std::string line, header;
    std::getline(lines, line);  // the file's path
    std::getline(lines, header);
    const std::size_t type = header.find("Type"), version = header.find("Version"), date = header.find("Date");
    ASSERT_EQ(header.find('#'), 5u) << header;  // right-aligned over "100000"
    int rows = 0;
    while (std::getline(lines, line) && line.rfind("Best", 0) != 0) {
        ++rows;
        ASSERT_GE(line.size(), date) << line;  // the runs have no date
        EXPECT_TRUE(line.compare(type, 2, "SC") == 0 || line.compare(type, 2, "MC") == 0) << line;
        EXPECT_TRUE(line.compare(version, 4, "<1.2") == 0 || line.compare(version, 8, "1.10.200") == 0) << line;
        EXPECT_EQ(line[date - 1], ' ') << line;
        if (rows == 1) {
            EXPECT_EQ(line.rfind("100000  SC", 0), 0u) << line;
        }
    }
    EXPECT_EQ(rows, 100000);
    EXPECT_NE(listed.out.find("\n     1  MC    -2147483648  1000000000000.0 s  1.10.200"), std::string::npos);
}

TEST_F(HistoryCommand, JsonPrintsTheDocumentAsTheFileIsWritten) {
    // Members a newer version writes beside the runs belong to the document as much as the runs do.
    write_history(R"({"format": 2, "runs": [{"score": 812, "type": "single", "time_seconds": 147.8, "version": "1.2.0"},
                               {"score": 790, "type": "single"}], "machine": {"id": "a1"}} trailing)");
    const Outcome printed = run({.json = true});
    EXPECT_EQ(printed.status, 0);
    EXPECT_EQ(printed.out, R"({
  "format": 2,
  "machine": {
    "id": "a1"
  },
  "runs": [
    {
      "cpu": "",
      "date": "",
      "resolution_h": 1080,
      "resolution_w": 1920,
      "samples": 128,
      "score": 812,
      "threads": 0,
      "time_seconds": 147.8,
      "type": "single",
      "version": "1.2.0"
    },
    {
      "cpu": "",
      "date": "",
      "resolution_h": 1080,
      "resolution_w": 1920,
      "samples": 128,
      "score": 790,
      "threads": 0,
      "time_seconds": 0.0,
      "type": "single"
    }
  ]
}
)");
}

TEST_F(HistoryCommand, DeleteRemovesTheRunWithTheListedNumber) {
    write_history(three_runs);
    const Outcome deleted = run({.delete_number = 2});
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_NE(deleted.out.find("Deleted run 2: MC 905 2024-05-02T11:00:00\n"), std::string::npos) << deleted.out;
    // The listing that follows shows the file after the deletion.
    EXPECT_NE(deleted.out.find("\n2  SC      812"), std::string::npos) << deleted.out;
    EXPECT_NE(deleted.out.find("Best of version " + this_version + ": SC 812  MC ---\n"), std::string::npos)
        << deleted.out;

    const Outcome after = run({.json = true});
    EXPECT_EQ(after.out.find("\"score\": 905"), std::string::npos);
    EXPECT_LT(after.out.find("\"score\": 950"), after.out.find("\"score\": 812"));
}

// A history file copied from elsewhere can carry escape sequences; printed raw, they would rewrite
// what the terminal shows (here: a fake row and a new window title).
TEST_F(HistoryCommand, ControlCharactersInTheFileNeverReachTheTerminal) {
    const std::string hostile_date = "\\u001b[1A\\u001b[2K    9  MC     99999\\u001b]0;owned\\u0007\\u009b2J\\u007f";
    write_history(R"({"runs": [{"type": "multi", "score": 905, "date": ")" + hostile_date + R"(", "version": ")" +
                  hostile_date + R"("},)"
                  R"({"type": "single", "score": 812, "date": "2024-05-03T12:00:00"}]})");
    auto has_control = [](const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto byte = static_cast<unsigned char>(text[i]);
            if ((byte < 0x20 && byte != '\n') || byte == 0x7f) return true;
            if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9f) return true;
        }
        return false;
    };
    const Outcome listed = run({});
    EXPECT_FALSE(has_control(listed.out)) << listed.out;
    // The version, cut to 16 columns, then the date.
    EXPECT_NE(listed.out.find(" s  ?[1A?[2K    9...  ?[1A?[2K    9  MC     99999?]0;owned??2J?\n"), std::string::npos)
        << listed.out;
    const Outcome deleted = run({.delete_number = 1});
    EXPECT_EQ(deleted.status, 0);
    EXPECT_FALSE(has_control(deleted.out)) << deleted.out;
    EXPECT_NE(deleted.out.find("Deleted run 1: MC 905 ?[1A"), std::string::npos) << deleted.out;

    // Output for programs keeps the text exactly (JSON escapes it).
    write_history(R"({"runs": [{"date": ")" + hostile_date + R"("}]})");
    const Outcome printed = run({.json = true});
    EXPECT_EQ(nlohmann::json::parse(printed.out)["runs"][0]["date"],
              nlohmann::json::parse("\"" + hostile_date + "\""));
}

// A history beside a program whose folder this user cannot write: its runs are listed with the
// user's own, numbered first, and can be read but not deleted.
TEST_F(HistoryCommand, RunsOfAReadOnlyHistoryAreListedFirstAndNeverDeleted) {
    write_history(three_runs);
    const std::string beside = dir_.file("beside.json");
    const std::string beside_text = R"({"runs": [{"type": "multi", "score": 700, "date": "2023-01-01T00:00:00"}]})";
    testing::write_text(beside, beside_text);

    const Outcome listed = run({}, beside);
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.out.find("History file: " + path_ + "\nAlso listed, read only: " + beside +
                              " beside the program (run 1); new runs are recorded in the history file above\n"),
              std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("\n4  SC      812"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("\n1  MC      700    0.0 s  <1.2     2023-01-01T00:00:00\n"), std::string::npos)
        << listed.out;

    const Outcome refused = run({.delete_number = 1}, beside);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "pyrelite-cli: run 1 is in " + beside + " beside the program, which is only read; it was not deleted\n");
    const Outcome deleted = run({.delete_number = 2}, beside);
    EXPECT_EQ(deleted.status, 0) << deleted.err;
    EXPECT_NE(deleted.out.find("Deleted run 2: SC 950"), std::string::npos) << deleted.out;

    EXPECT_EQ(testing::read_text(beside), beside_text);
    EXPECT_EQ(history_text().find("\"score\": 950"), std::string::npos);
}

// A file where a folder must be (XDG_DATA_HOME=/dev/null, a HOME that is a file): no run can ever be
// recorded there, and that is what is said, not that the next run will move a file aside.
TEST_F(HistoryCommand, AHistoryNoRunCanBeRecordedInSaysSo) {
    testing::write_text(dir_.file("a file"), "");
    std::ostringstream out, err;
    const std::string path = dir_.file("a file") + "/pyrelite/history.json";
    EXPECT_EQ(run_history_command({}, path, out, err), 0);
    EXPECT_EQ(err.str(), "warning: no run can be recorded in " + path + ": " + dir_.file("a file") +
                             " is not a folder, and no file can be made in it\n");
    EXPECT_NE(out.str().find("No results yet"), std::string::npos);
}

TEST_F(HistoryCommand, ABadNumberDeletesNothing) {
    write_history(three_runs);
    for (int number : {-1, 0, 4, 1000}) {
        const Outcome refused = run({.delete_number = number});
        EXPECT_EQ(refused.status, 2) << number;
        // Said as every other error of the runner is said.
        EXPECT_EQ(refused.err.rfind("pyrelite-cli: there is no run numbered " + std::to_string(number), 0), 0u)
            << refused.err;
        EXPECT_EQ(refused.out, "");
    }
    EXPECT_EQ(history_text(), three_runs);
}

TEST_F(HistoryCommand, AnUnreadableFileIsReportedAndLeftAlone) {
    write_history("{\"runs\": [ typo");
    const Outcome listed = run({});
    EXPECT_EQ(listed.status, 0);
    EXPECT_NE(listed.err.find("warning: " + path_ + " does not hold a readable history (it is not valid JSON"),
              std::string::npos)
        << "says why\n"
        << listed.err;
    EXPECT_NE(listed.out.find("No results yet"), std::string::npos);
    EXPECT_EQ(run({.delete_number = 1}).status, 2);
    EXPECT_EQ(history_text(), "{\"runs\": [ typo");
}

// Several programs deleting "run 1" at once, again and again: every deletion reported is of a run that
// this deletion removed, so none is reported twice, and the others say why they deleted nothing.
TEST_F(HistoryCommand, ConcurrentDeletionsReportEachRunOnce) {
    constexpr int run_count = 40;
    {
        HistoryStore store(path_);
        for (int score = 1; score <= run_count; ++score)
            store.add(HistoryEntry{.type = RunType::single, .score = score});
    }
    std::mutex reports_mutex;
    std::vector<int> reported_scores;
    std::vector<std::thread> deleters;
    for (int program = 0; program < 4; ++program) {
        deleters.emplace_back([&] {
            for (int attempt = 0; attempt < 15; ++attempt) {
                const Outcome outcome = run({.delete_number = 1});
                int score = 0;
                if (outcome.status == 0 &&
                    std::sscanf(outcome.out.c_str(), "Deleted run 1: SC %d", &score) == 1) {
                    const std::lock_guard lock(reports_mutex);
                    reported_scores.push_back(score);
                } else if (outcome.status == 1) {
                    EXPECT_NE(outcome.err.find("had already been deleted by another program"), std::string::npos)
                        << outcome.err;
                } else {
                    EXPECT_EQ(outcome.status, 2) << outcome.out << outcome.err;  // none left
                }
            }
        });
    }
    for (std::thread& deleter : deleters) deleter.join();

    HistoryStore left(path_);
    left.load();
    std::vector<int> removed_scores;
    std::size_t next = 0;
    for (int score = 1; score <= run_count; ++score) {
        if (next < left.entries().size() && left.entries()[next].score == score) {
            ++next;
        } else {
            removed_scores.push_back(score);
        }
    }
    std::sort(reported_scores.begin(), reported_scores.end());
    EXPECT_EQ(reported_scores, removed_scores);
}

TEST(HistoryCommandDefault, UsesTheFileTheWindowUsesAndSaysWhereItIs) {
    std::ostringstream out, err;
    run_history_command({}, out, err);
    const HistoryLocation location = default_history_location();
    EXPECT_EQ(location.path, default_history_path());
    EXPECT_EQ(out.str().rfind("History file: " + location.path + " (" + std::string(describe(location.place)) + ")\n", 0),
              0u)
        << out.str();
}

}  // namespace
}  // namespace pyrelite
