// `compare` as people and scripts read it: the table, JSON and CSV, groups, the baseline's gate and
// pseudonyms.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/machine_groups.h"
#include "bench/standard_image.h"
#include "cli/compare_command.h"
#include "cli/exit_status.h"
#include "platform/file_io.h"
#include "results/pseudonym.h"
#include "results/result_files.h"
#include "support/result_lines.h"
#include "support/scratch_directory.h"
#include "text/display_width.h"

namespace pyrelite {
namespace {

using nlohmann::json;
using testing::early_run_line;
using testing::json_lines_text;
using testing::missing_file_reason;
using testing::RunLine;

// Runs the command in process, with string streams in place of the terminal. GoogleTest builds a
// new fixture for each test, so nothing carries over from one test to the next; within a test the
// streams are shared by successive runs.
class CompareCommand : public ::testing::Test {
protected:
    // Takes the options by value, so a test can keep one CompareOptions, change a field and run
    // again. The text passed as standard_input is what the file name "-" reads. Both streams are
    // emptied first, so out and err describe the latest run alone: a test that still needs earlier
    // output must copy out.str() before it runs again.
    int run(CompareOptions options, const std::string& standard_input = "") {
        std::istringstream in(standard_input);
        out.str("");
        err.str("");
        return run_compare_command(options, in, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(CompareCommand, BadFileIsReportedAndTheRestStillCompared) {
    CompareOptions options;
    options.files = {"-", "/nonexistent/h.json"};
    // Two sources, one readable: the result is status 1, yet the runs from standard input are
    // still ranked. The CPU name is split into two literals because a hex escape takes in every
    // hex digit that follows, and the C of CPU is one. The name holds an escape, a bell and a
    // right-to-left override; the override's three bytes must come out as a single question mark.
    EXPECT_EQ(run(options, json_lines_text({early_run_line(200,
                                                           "Good \x1b]0;owned\x07 \xe2\x80\xae"
                                                           "CPU"),
                                            early_run_line(100, "Slow")})),
              1);
    // All of the error output is compared, so a stray message about the readable input would fail
    // here too. The reason is obtained for the same path at run time, not written out as a fixed
    // text.
    EXPECT_EQ(err.str(),
              "pyrelite-cli: /nonexistent/h.json: cannot be read (" + missing_file_reason("/nonexistent/h.json") + ")\n");
    const std::string table = out.str();
    EXPECT_NE(table.find("Multi-core ranking of version 1.2.0"), std::string::npos) << table;
    EXPECT_NE(table.find("Good ?]0;owned? ?CPU"), std::string::npos) << "control characters are never printed";
    EXPECT_EQ(table.find('\x1b'), std::string::npos);
    EXPECT_LT(table.find("Good"), table.find("Slow"));
    // The share is taken against the best score of the ranking: 100 of 200 gives 50.0 %.
    EXPECT_NE(table.find(" 50.0 %"), std::string::npos) << table;
}

TEST_F(CompareCommand, FilesThatGiveNothingSaySo) {
    // Standard input can be read once, so naming it twice is refused with status 2 before any
    // comparison, even though it holds a good run.
    CompareOptions options;
    options.files = {"-", "-"};
    EXPECT_EQ(run(options, json_lines_text({early_run_line(200, "A")})), 2);
    EXPECT_NE(err.str().find("'-' (standard input) is named more than once"), std::string::npos) << err.str();

    // Empty input counts as a file that failed, hence status 1 and a message, while the normal
    // output still says in words that there is nothing to compare.
    options.files = {"-"};
    EXPECT_EQ(run(options, ""), 1);
    EXPECT_EQ(err.str(), "pyrelite-cli: (standard input): empty, no runs in it\n");
    EXPECT_EQ(out.str(), "No runs to compare.\n");

    // The two A lines are identical and count as one run, which is no error: status 0 and a note.
    // Both came from one input, so the wording for repeats across files must stay away.
    EXPECT_EQ(
        run(options, json_lines_text({early_run_line(200, "A"), early_run_line(200, "A"), early_run_line(100, "B")})),
        0);
    EXPECT_NE(out.str().find("1 run(s) repeated within a file were counted once."), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("more than one file"), std::string::npos) << out.str();
}

TEST_F(CompareCommand, VersionsAreRankedApartAndRunsWithoutOneAreShownWithTheReason) {
    // The run without a version has the highest score of the three, 600, so it would come first if
    // it were ranked at all; the last check finds it below the heading for unranked runs instead.
    json old = early_run_line(600, "Old");
    old.erase("version");
    json newer = early_run_line(100, "New");
    // 1.10.0 must count as newer than 1.2.0. Compared as text it would sort before 1.2.0, because
    // '1' comes before '2'; compared part by part, 10 is more than 2.
    newer["version"] = "1.10.0";
    CompareOptions options;
    options.files = {"-"};
    ASSERT_EQ(run(options, json_lines_text({early_run_line(200, "Mid"), old, newer})), 0) << err.str();
    const std::string table = out.str();
    const std::size_t newest = table.find("Multi-core ranking of version 1.10.0"),
                      middle = table.find("Multi-core ranking of version 1.2.0"),
                      unknown =
                          table.find("Version not recorded, not ranked (1): scores compare only within one version");
    // These must stop the test: npos is the largest size_t, so a missing heading could satisfy one
    // of the order checks below by accident.
    ASSERT_NE(newest, std::string::npos) << table;
    ASSERT_NE(middle, std::string::npos) << table;
    ASSERT_NE(unknown, std::string::npos) << table;
    EXPECT_LT(newest, middle);
    EXPECT_LT(middle, unknown);
    EXPECT_GT(table.find("Old"), unknown);
}

TEST_F(CompareCommand, JsonAndCsvCarryEveryRunForScripts) {
    // Five runs with different fates go in: two are ranked, one has a wrong image, one has no
    // version and one contradicts itself. Their positions in the input, 1 to 5, reappear as the
    // line numbers in the source column.
    json unverified = early_run_line(500, "Odd");
    unverified["verified"] = false;
    unverified["sha256"] = std::string(64, '0');
    json old = early_run_line(300, "Old");
    old.erase("version");
    json doubtful = early_run_line(400, "Doubtful");
    // The time recorded on the line stays that of a score of 400, so 9999 cannot follow from it
    // and the run fails the consistency check instead of leading the ranking.
    doubtful["score"] = 9999;
    const std::string input =
        json_lines_text({early_run_line(200, "Fast, \"new\""), early_run_line(100, "Slow"), unverified, old, doubtful});

    CompareOptions options;
    options.files = {"-"};
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, input), 0) << err.str();
    const json document = json::parse(out.str());
    // The sizes are asserted before an element is read, because operator[] on a const json array
    // does not check its range.
    ASSERT_EQ(document["rankings"].size(), 1u);
    const json& ranking = document["rankings"][0];
    EXPECT_EQ(ranking["version"], "1.2.0");
    ASSERT_EQ(ranking["multi"].size(), 2u);
    EXPECT_EQ(ranking["multi"][0]["cpu"], "Fast, \"new\"");
    EXPECT_EQ(ranking["multi"][0]["version"], "1.2.0");
    // 100 / 200 is exactly 0.5 in binary, so plain equality is enough here.
    EXPECT_EQ(ranking["multi"][1]["relative"], 0.5);
    EXPECT_EQ(ranking["single"].size(), 0u);
    ASSERT_EQ(document["not_ranked"].size(), 1u);
    EXPECT_EQ(document["not_ranked"][0]["reason"], "its image differs from the reference");
    EXPECT_EQ(document["not_ranked"][0]["verified"], false);
    ASSERT_EQ(document["version_not_recorded"].size(), 1u);
    // A version that was not recorded is written as null, so a script finds the key and can tell
    // it from a real version.
    EXPECT_EQ(document["version_not_recorded"][0]["version"], nullptr);
    ASSERT_EQ(document["failed_checks"].size(), 1u);
    EXPECT_EQ(document["failed_checks"][0]["reason"], "score does not match its time");

    options.format = CompareFormat::csv;
    options.type = RunType::multi;
    ASSERT_EQ(run(options, input), 0);
    std::istringstream csv(out.str());
    std::vector<std::string> rows;
    for (std::string row; std::getline(csv, row);) rows.push_back(row);
    // One header and five runs: CSV keeps the unranked runs in the same list, after the two ranked
    // ones. They are grouped by fate and not by input order, which is why the fourth input line
    // comes before the third.
    ASSERT_EQ(rows.size(), 6u) << out.str();
    // The complete header is pinned, so a column that is added, renamed or moved fails here before
    // it breaks a script that reads by position.
    EXPECT_EQ(rows[0],
              "type,rank,score,relative,time_seconds,cpu,threads,os,date,verified,not_ranked_because,source,"
              "version,failed_check,computer_name,flags,energy_joules,average_watts,machine_median,group_median,"
              "group_noise,slow_for_group,baseline_median,below_baseline,machine_runs,machine_median_ci_lower,"
              "machine_median_ci_upper,baseline_outcome,change_ci_lower,change_ci_upper,p_value");
    // rfind with position 0 can match at the very start and nowhere else, so this is a "starts
    // with" test; the other checks of this form work the same way. The name contains a comma and
    // quotes, so the cell is quoted and its inner quotes are doubled.
    EXPECT_EQ(rows[1].rfind("multi,1,200,1.0000,600.000,\"Fast, \"\"new\"\"\",8,", 0), 0u) << rows[1];
    EXPECT_NE(rows[1].find(",(standard input):1,1.2.0,"), std::string::npos) << rows[1];
    // Rank and relative share are left empty for a run that is not ranked, while its score of 300
    // is still given. The version cell after the source is empty as well.
    EXPECT_EQ(rows[3].rfind("multi,,300,,", 0), 0u) << rows[3];
    EXPECT_NE(rows[3].find(",true,version not recorded,(standard input):4,,"), std::string::npos) << rows[3];
    EXPECT_EQ(rows[4].rfind("multi,,500,,", 0), 0u) << rows[4];
    EXPECT_NE(rows[4].find(",false,its image differs from the reference,"), std::string::npos) << rows[4];
    EXPECT_NE(rows[5].find(",score does not match its time"), std::string::npos) << rows[5];
}

TEST_F(CompareCommand, CsvCellsFromOtherMachinesAreNeverFormulasOrControls) {
    // Each pair gives a CPU name as a run might carry it and the exact cell expected. A
    // spreadsheet may take a leading =, +, - or @ as a formula, so an apostrophe goes in front. A
    // leading tab or carriage return gets one too, although it also becomes a question mark. CSV
    // quoting applies to the result: the first case has its apostrophe inside the quotes. "Ryzen"
    // and "9" are separate literals because 9 is a hex digit and would extend the escape.
    const struct {
        const char* cpu;
        const char* cell;
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "\"'=HYPERLINK(\"\"http://x\"\")\""},
        {"+1+cmd|' /C calc'!A0", "'+1+cmd|' /C calc'!A0"},
        {"-2+3", "'-2+3"},
        // A negative number is no formula, and stays a number; anything more is prefixed.
        {"-12.5", "-12.5"},
        {"-1.2.3", "'-1.2.3"},
        {"-", "'-"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tTab", "'?Tab"},
        {"\rCR", "'?CR"},
        {"Bell\x07 Esc\x1b[31m", "Bell? Esc?[31m"},
        {"Line\nbreak", "Line?break"},
        {"Ryzen \xe2\x80\xae"
         "9",
         "Ryzen ?9"},
        {"Xeon, 2 sockets", "\"Xeon, 2 sockets\""},
        {"Core i7 - 8700", "Core i7 - 8700"},
    };
    CompareOptions options;
    options.files = {"-"};
    options.format = CompareFormat::csv;
    for (const auto& c : cases) {
        ASSERT_EQ(run(options, json_lines_text({early_run_line(200, c.cpu)})), 0) << c.cpu;
        std::istringstream csv(out.str());
        std::string header, row;
        std::getline(csv, header);
        std::getline(csv, row);
        const std::string prefix = "multi,1,200,1.0000,600.000,";
        // The cell begins right after this prefix; without this check the substring below would
        // start at the wrong place and its failure would mislead.
        ASSERT_EQ(row.rfind(prefix, 0), 0u) << row;
        // One character more than the cell is compared, and it must be the comma. For -12.5 that
        // is six characters, "-12.5,", so anything left over at the end of the cell would be
        // noticed.
        EXPECT_EQ(row.substr(prefix.size(), std::string(c.cell).size() + 1), std::string(c.cell) + ",") << c.cpu;
        std::string rest;
        // A line break that survived in a CPU name would split the row in two, and this read would
        // then succeed.
        EXPECT_FALSE(std::getline(csv, rest)) << "one row only for " << c.cpu;
    }
}

TEST_F(CompareCommand, FlagsAreShownWithALegendAndEmulatedRunsAreSetApart) {
    // Three kinds of line: one with a hypervisor and a steal share of 0.18, well over the 2 %
    // named in the legend; one without these fields; and one from an emulator, which has no score.
    // The first two stay in the ranking with its count of 2, the third is counted apart.
    json guest = early_run_line(300, "Guest CPU");
    guest["virtual_machine"] = "KVM";
    guest["steal_share"] = 0.18;
    guest["system"]["computer_name"] = "vm07";
    json old = early_run_line(200, "Old CPU");  // from before these were recorded
    json emulated = early_run_line(100, "Emulated CPU");
    emulated["emulated"] = true;
    emulated["score"] = nullptr;
    CompareOptions options;
    options.files = {"-"};
    ASSERT_EQ(run(options, json_lines_text({guest, old, emulated})), 0) << err.str();
    const std::string table = out.str();
    const std::size_t ranking = table.find("Multi-core ranking of version 1.2.0, verified runs of the standard "
                                           "benchmark (2)"),
                      set_apart = table.find("Not ranked: custom, partial, unverified or emulated runs (1)");
    ASSERT_NE(ranking, std::string::npos) << table;
    ASSERT_NE(set_apart, std::string::npos) << table;
    // The header's offsets are used as offsets into the rows. This works because the names here
    // are plain ASCII, where bytes and columns agree.
    std::istringstream rows(table);
    std::string header, guest_row, old_row;
    for (std::string row; std::getline(rows, row);) {
        // The first line with "Machine" is kept, since the section of unranked runs below can have
        // a header of its own.
        if (row.find("Machine") != std::string::npos && header.empty()) header = row;
        if (row.find("Guest CPU") != std::string::npos) guest_row = row;
        if (row.find("Old CPU") != std::string::npos) old_row = row;
    }
    const std::size_t flags_column = header.find("Flags");
    ASSERT_NE(flags_column, std::string::npos) << table;
    EXPECT_EQ(guest_row.substr(header.find("Machine"), 4), "vm07") << table;
    // The ninth character is the space after STEAL, so the check also shows that no longer word
    // stands there.
    EXPECT_EQ(guest_row.substr(flags_column, 9), "VM STEAL ") << table;
    EXPECT_EQ(old_row.substr(flags_column, 9), std::string(9, ' ')) << "an older line shows no flags\n" << table;
    EXPECT_NE(table.find("  Flags: VM ran in a virtual machine; STEAL the hypervisor gave more than 2 %"), std::string::npos)
        << table;
    EXPECT_GT(table.find("Emulated CPU"), set_apart) << "an emulated run is never ranked";
    // The search starts at the second heading, so the reason and the EMULATED legend must stand in
    // that section and not merely somewhere in the output.
    EXPECT_NE(table.find(emulated_reason, set_apart), std::string::npos) << table;
    EXPECT_NE(table.find("Flags: EMULATED an emulator ran the program", set_apart), std::string::npos) << table;
}

// Joules per image, least first, for the runs that measured it; the others are listed as not
// available, never ranked as if they had used none.
TEST_F(CompareCommand, ByEnergyRanksTheRunsThatMeasuredItLeastFirst) {
    // The energy is worked out from the line's own time, so that energy, power and time agree and
    // the run passes the plausibility checks. A score of 200 has a time of 600 s, and 20 W over
    // 600 s is 12000 J.
    auto measured = [](int score, const std::string& cpu, double watts) {
        json j = early_run_line(score, cpu);
        j["average_watts"] = watts;
        j["energy_joules"] = watts * j["time_seconds"].get<double>();
        return j;
    };
    // Fast and hungry: 400 points at 100 W takes 30000 J; slow and frugal: 200 points at 20 W, 12000 J.
    const std::string input = json_lines_text(
        {measured(400, "Hungry", 100.0), early_run_line(300, "Unmeasured"), measured(200, "Frugal", 20.0)});
    CompareOptions options;
    options.files = {"-"};
    options.by = CompareBy::energy;
    ASSERT_EQ(run(options, input), 0) << err.str();
    const std::string table = out.str();
    const std::size_t ranking = table.find("Multi-core energy ranking of version 1.2.0, joules per image of verified "
                                           "runs of the standard benchmark, least first (2)"),
                      unavailable = table.find("Energy not available, not ranked by energy: these runs did not "
                                               "measure it (1)");
    ASSERT_NE(ranking, std::string::npos) << table;
    ASSERT_NE(unavailable, std::string::npos) << table;
    // Frugal comes first with half of Hungry's score, which shows that the order follows energy
    // and not speed. The share is the least energy divided by the run's own, so the hungrier run
    // gets 40.0 %.
    EXPECT_LT(table.find("Frugal"), table.find("Hungry"));
    EXPECT_LT(table.find("Hungry"), unavailable);
    EXPECT_GT(table.find("Unmeasured"), unavailable);
    EXPECT_NE(table.find(" 40.0 %"), std::string::npos) << "12000 J against 30000 J\n" << table;
    EXPECT_NE(table.find("12000"), std::string::npos) << table;

    // Energy that its power cannot check, or a power no processor draws, is set apart, never ranked.
    json no_power = measured(500, "Unchecked", 10.0);
    // One run keeps its energy but loses its power. The other is consistent with its time of 240 s
    // but uses about 1e-300 J: positive, so a test against zero would let it through and it would
    // lead the ranking.
    no_power.erase("average_watts");
    json tiny = measured(500, "Tiny", 1e-300 / 240.0);
    ASSERT_EQ(run(options, json_lines_text({measured(400, "Hungry", 100.0), no_power, tiny})), 0) << err.str();
    const std::string checked = out.str();
    const std::size_t doubtful = checked.find("Not ranked: figures that do not add up (2)");
    ASSERT_NE(doubtful, std::string::npos) << checked;
    EXPECT_NE(checked.find("its energy and its power are not recorded together", doubtful), std::string::npos);
    EXPECT_NE(checked.find("its power is less than any processor draws", doubtful), std::string::npos);

    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, input), 0);
    const json document = json::parse(out.str());
    EXPECT_EQ(document["by"], "energy");
    const json& multi = document["rankings"][0]["multi"];
    ASSERT_EQ(multi.size(), 2u);
    EXPECT_EQ(multi[0]["cpu"], "Frugal");
    EXPECT_EQ(multi[0]["rank"], 1);
    // Energy and share come from floating-point arithmetic, so they are compared with a tolerance
    // of a few units in the last place.
    EXPECT_DOUBLE_EQ(multi[0]["energy_joules"].get<double>(), 12000.0);
    EXPECT_DOUBLE_EQ(multi[1]["relative"].get<double>(), 0.4);
    ASSERT_EQ(document["energy_not_available"].size(), 1u);
    EXPECT_EQ(document["energy_not_available"][0]["cpu"], "Unmeasured");
    EXPECT_EQ(document["energy_not_available"][0]["energy_joules"], nullptr);

    options.format = CompareFormat::csv;
    ASSERT_EQ(run(options, input), 0);
    // In CSV the unmeasured run keeps its score of 300 and time of 400 s, with rank and share
    // empty; the reason is in the column for runs that are not ranked.
    EXPECT_NE(out.str().find("multi,,300,,400.000,Unmeasured,"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(",energy not available,"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(",12000.000,20.000,"), std::string::npos) << out.str();
}

// Three twins and a slow one: the slow one is named first, in the groups' table and in scripts' output.
TEST_F(CompareCommand, MachinesSlowForTheirGroupAreNamedFirst) {
    // The date's last digit comes from the score, so 504 gives second 04 and 496 gives second 06.
    // One digit keeps the time well formed.
    auto on = [](int score, const std::string& machine, const std::string& cpu = "Xeon Gold") {
        json j = early_run_line(score, cpu, "2025-01-05T11:00:0" + std::to_string(score % 10));
        j["system"]["computer_name"] = machine;
        return j;
    };
    const std::string fleet = json_lines_text(
        {on(500, "node01"), on(504, "node02"), on(496, "node03"), on(400, "node04"), on(800, "big01", "EPYC")});
    CompareOptions options;
    options.files = {"-"};
    // The group's scores sorted are 400, 496, 500 and 504, so its median is (496 + 500) / 2 = 498.
    // node04 lies 98 below, and 98 / 498 is 19.7 %.
    ASSERT_EQ(run(options, fleet), 0) << err.str();
    std::string table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (1)\n", 0), 0u) << table;
    const std::size_t groups = table.find("Multi-core groups of version 1.2.0: machines with the same processor "
                                          "and thread count (1)");
    ASSERT_NE(groups, std::string::npos) << table;
    EXPECT_LT(table.find("node04"), table.find("Multi-core ranking")) << table;
    EXPECT_NE(table.find("slow for its group: 19.7 % below the group's median"), std::string::npos) << table;
    EXPECT_NE(table.find("slow for its group", groups), std::string::npos) << table;
    EXPECT_NE(table.find("  1 machine has a processor and thread count of its own: no group to compare with.", groups),
              std::string::npos)
        << table;
    // big01 does appear in the ranking, so finding it nowhere from this heading on also shows that
    // the groups come after the ranking.
    EXPECT_EQ(table.find("big01", groups), std::string::npos) << "a group of one is no table row\n" << table;

    // Without groups there is no group median to be slow against, so the list of machines to look
    // at goes away together with the groups' table.
    options.group = CompareGrouping::none;
    ASSERT_EQ(run(options, fleet), 0);
    EXPECT_EQ(out.str().find("groups of version"), std::string::npos) << out.str();
    EXPECT_EQ(out.str().find("Look at these machines"), std::string::npos) << out.str();

    // No processor shared by two machines: nothing to group unless asked.
    options.group = CompareGrouping::automatic;
    ASSERT_EQ(run(options, json_lines_text({on(500, "node01"), on(800, "big01", "EPYC")})), 0);
    EXPECT_EQ(out.str().find("groups of version"), std::string::npos) << out.str();
    // The same two machines as before, but grouping is now asked for: the heading appears with a
    // count of 0 and says why, instead of leaving the request unanswered.
    options.group = CompareGrouping::cpu;
    ASSERT_EQ(run(options, json_lines_text({on(500, "node01"), on(800, "big01", "EPYC")})), 0);
    EXPECT_NE(out.str().find("Multi-core groups of version 1.2.0: machines with the same processor and thread "
                             "count (0)\n  2 machines have a processor and thread count of their own"),
              std::string::npos)
        << out.str();

    options.group = CompareGrouping::automatic;
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, fleet), 0);
    const json document = json::parse(out.str());
    ASSERT_EQ(document["look_at"].size(), 1u);
    EXPECT_EQ(document["look_at"][0]["computer_name"], "node04");
    // JSON lists the EPYC group of one as well, which the table leaves out, so the Xeon group is
    // the second entry. Within it the slow machine comes first.
    ASSERT_EQ(document["groups"].size(), 2u);
    const json& xeon = document["groups"][1];
    EXPECT_EQ(xeon["cpu"], "Xeon Gold");
    EXPECT_EQ(xeon["median"], 498.0);
    EXPECT_EQ(xeon["machines"][0]["computer_name"], "node04");
    EXPECT_EQ(xeon["machines"][0]["slow_for_group"], true);
    EXPECT_EQ(document["rankings"][0]["multi"][0]["computer_name"], "big01");

    options.format = CompareFormat::csv;
    ASSERT_EQ(run(options, fleet), 0);
    std::istringstream csv(out.str());
    std::string header, row;
    std::getline(csv, header);
    EXPECT_NE(header.find(",computer_name,flags,energy_joules,average_watts,machine_median,group_median,group_noise,"
                          "slow_for_group,baseline_median,below_baseline"),
              std::string::npos)
        << header;
    std::string node04;
    while (std::getline(csv, row)) {
        if (row.find(",node04,") != std::string::npos) node04 = row;
    }
    // The empty cells after the name are flags, energy and power. Then come the machine's median,
    // the group's median and noise, and the verdict; the baseline cells stay empty because no
    // baseline was given.
    EXPECT_NE(node04.find(",node04,,,,400.0,498.0,24.9,true,,"), std::string::npos) << out.str();
}

// Builds a run for the tests that need several runs of one machine. The argument second moves the
// minutes, from 11:10 on, and so gives the runs of a machine different dates; it must stay between
// 0 and 49 for the minute to remain valid. The score's last digit supplies the seconds.
json fleet_run(int score, const std::string& machine, int second = 0, const std::string& cpu = "Xeon Gold") {
    json j =
        early_run_line(score, cpu, "2025-01-05T11:" + std::to_string(10 + second) + ":0" + std::to_string(score % 10));
    j["system"]["computer_name"] = machine;
    // For a score of 500 this is 120000 / 500.5, about 239.76 s. Working back from the time gives
    // 500.5, half a point from either neighbour.
    j["time_seconds"] = 120000.0 / (score + 0.5);  // within the score's point, clear of rounding
    return j;
}

// Each machine's runs against the baseline's: below only when significantly below by more than the
// limit, undetermined (its own status) when its runs cannot tell, and never passed unseen.
TEST_F(CompareCommand, TheBaselineGateFailsOnWhatMattersAndNotOnNoise) {
    // The directory must outlive the runs that read the baseline from it, so it is held for the
    // whole test.
    const testing::ScratchDirectory scratch;
    const std::string baseline = scratch.file("baseline.jsonl");
    // Sorted, the baseline is 498, 499, 500, 501, 502 and 505, so its median is 500.5. An even
    // number of runs makes the median fall between two of them.
    testing::write_text(
        baseline, json_lines_text({fleet_run(500, "ref", 1), fleet_run(505, "ref", 2), fleet_run(498, "ref", 3),
                                   fleet_run(502, "ref", 4), fleet_run(499, "ref", 5), fleet_run(501, "ref", 6)}));
    // node01 as fast as the baseline, node02 steadily 15 % below; each five runs.
    std::vector<json> fleet;
    // node02 scores 425 to 429 with a median of 427, and 427 / 500.5 is 14.7 % below. Its fastest
    // run is slower than the baseline's slowest, so the exact two-sided rank test gives 2 / 462 =
    // 0.0043, 462 being the ways to choose 5 of 11.
    for (int i = 0; i < 5; ++i) {
        fleet.push_back(fleet_run(500 + i, "node01", i));
        fleet.push_back(fleet_run(425 + i, "node02", i));
    }
    CompareOptions options;
    options.files = {"-"};
    options.baseline = baseline;
    options.fail_below_percent = 10.0;
    EXPECT_EQ(run(options, json_lines_text(fleet)), exit_status::below_baseline) << err.str();
    std::string table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (1)", 0), 0u) << table;
    EXPECT_NE(table.find("below the baseline by 14.7 % (more than 10 %; p = 0.0043)"), std::string::npos) << table;
    const std::size_t against = table.find("Against the baseline " + baseline);
    ASSERT_NE(against, std::string::npos) << table;
    EXPECT_NE(table.find("BELOW", against), std::string::npos) << table;
    EXPECT_NE(table.find("ok", against), std::string::npos) << table;

    options.format = CompareFormat::csv;
    EXPECT_EQ(run(options, json_lines_text(fleet)), exit_status::below_baseline);
    std::istringstream csv(out.str());
    std::string node02;
    // The loop keeps the last of node02's rows, and the two checks after it read the baseline
    // columns at the row's end.
    for (std::string row; std::getline(csv, row);) {
        if (row.find(",node02,") != std::string::npos) node02 = row;
    }
    // Its five runs (no interval of the median below six), below, the change's interval and p-value.
    EXPECT_NE(node02.find(",500.5,true,5,,,below,-0.1534,-0.1420,"), std::string::npos) << out.str();
    EXPECT_TRUE(node02.ends_with(",0.004329")) << node02;
    options.format = CompareFormat::table;

    // The same significant drop of 14.7 % is within a limit of 20 %, so significance alone does
    // not fail the gate. With the limit reset there is no gate, and the drop is reported in words
    // with status success.
    options.fail_below_percent = 20.0;
    EXPECT_EQ(run(options, json_lines_text(fleet)), exit_status::success) << out.str();
    options.fail_below_percent.reset();
    EXPECT_EQ(run(options, json_lines_text(fleet)), exit_status::success) << "without a limit, the comparison informs";
    EXPECT_NE(out.str().find("B is slower by 14.7 %"), std::string::npos) << out.str();

    // One run per machine tells nothing of its noise: undetermined, with a status of its own, however
    // far below it lies; a machine of a processor the baseline lacks is undetermined too.
    const std::string single_runs =
        json_lines_text({fleet_run(505, "node01"), fleet_run(300, "node02"), fleet_run(800, "big01", 0, "EPYC")});
    options.fail_below_percent = 10.0;
    // One run against six can reach a two-sided p of 2 / 7 at best, about 0.29, even for a score
    // of 300. So node01 and node02 are both undetermined, and big01 brings the list to three.
    EXPECT_EQ(run(options, single_runs), exit_status::undetermined) << out.str();
    table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (3)", 0), 0u) << table;
    EXPECT_NE(table.find("undetermined: 1 run against the baseline's 6"), std::string::npos) << table;
    EXPECT_NE(table.find("undetermined: the baseline has no run of this version"), std::string::npos) << table;
    EXPECT_EQ(table.find("BELOW"), std::string::npos) << table;
    // The same input gives three statuses, depending on the policy for undetermined machines. The
    // policy goes back to own_status afterwards because the JSON run below expects that status
    // again.
    options.undetermined = UndeterminedPolicy::fail;
    EXPECT_EQ(run(options, single_runs), exit_status::below_baseline);
    options.undetermined = UndeterminedPolicy::pass;
    EXPECT_EQ(run(options, single_runs), exit_status::success);
    options.undetermined = UndeterminedPolicy::own_status;

    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, single_runs), exit_status::undetermined);
    const json document = json::parse(out.str());
    for (const json& machine : document["baseline"]["machines"]) {
        EXPECT_EQ(machine["outcome"], "undetermined") << machine.dump();
        EXPECT_EQ(machine["runs"], 1) << machine.dump();
    }
    EXPECT_EQ(document["look_at"][0]["kind"], "undetermined");
    options.format = CompareFormat::table;

    // A baseline of other processors checks nothing: never a pass.
    EXPECT_EQ(run(options, json_lines_text({fleet_run(800, "big01", 0, "EPYC")})), exit_status::failure);
    EXPECT_NE(err.str().find("no machine could be held against the baseline"), std::string::npos) << err.str();

    // The limit of 10 % is still set, and a limit without a baseline is a usage error. A baseline
    // of "-" is one too, because the runs already come from there.
    options.baseline.clear();
    EXPECT_EQ(run(options, single_runs), exit_status::usage);
    options.baseline = "-";
    EXPECT_EQ(run(options, single_runs), exit_status::usage) << "standard input read twice";
}

// The most serious finding: a machine that computes a wrong image is listed first and fails every
// gate; a machine expected that sent nothing fails too; the README's order decides between them.
TEST_F(CompareCommand, WrongImagesAndMissingMachinesFailTheGate) {
    json wrong = fleet_run(480, "node03", 1);
    wrong["verified"] = false;
    wrong["sha256"] = std::string(64, '0');
    std::vector<json> fleet{wrong};
    for (int i = 0; i < 5; ++i) fleet.push_back(fleet_run(500 + i, "node01", i));
    const std::string input = json_lines_text(fleet);

    CompareOptions options;
    options.files = {"-"};
    EXPECT_EQ(run(options, input), exit_status::success) << "listed, but no gate was asked for";
    std::string table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (1)\n", 0), 0u) << table;
    // The row is matched with its padding, so a change in the column widths fails here as well as
    // a change in the wording.
    EXPECT_NE(
        table.find("node03   multi  1.2.0    Xeon Gold        8       -  wrong image: the run at (standard input):1"),
        std::string::npos)
        << table;
    options.fail_on_wrong = true;
    EXPECT_EQ(run(options, input), exit_status::wrong_image);

    // Expected machines: by name, whatever their case, or from a file; one missing fails with 5, and a
    // wrong image still wins.
    options.fail_on_wrong = false;
    // The list is split at commas, spaces are trimmed and case is ignored: NODE01 matches node01,
    // and node02 is left as missing. node03 is not on the list, but its wrong image is still
    // reported, which makes two findings.
    options.expect = "NODE01, node02";
    EXPECT_EQ(run(options, input), exit_status::expected_missing) << out.str();
    table = out.str();
    EXPECT_EQ(table.rfind("Look at these machines (2)\n", 0), 0u) << table;
    EXPECT_LT(table.find("node03"), table.find("node02")) << "the wrong image first\n" << table;
    // There is no run to take a type from, so the table shows a dash; JSON gives null in the same
    // place.
    EXPECT_NE(table.find("node02   -      "), std::string::npos) << table;
    EXPECT_NE(table.find("expected, but no run of it was found"), std::string::npos) << table;
    options.fail_on_wrong = true;
    // Both gates fail on this input and one status must be chosen: the wrong image outranks the
    // missing machine.
    EXPECT_EQ(run(options, input), exit_status::wrong_image);
    options.fail_on_wrong = false;

    const testing::ScratchDirectory scratch;
    const std::string list = scratch.file("machines.txt");
    // The comment line, the empty line and the spaces around node03 must not turn into names. That
    // leaves node01 and node03, and node03 counts as present although its image is wrong, so the
    // run succeeds while fail_on_wrong is off.
    testing::write_text(list, "# the fleet\nnode01\n\n  node03  \n");
    options.expect = "@" + list;
    EXPECT_EQ(run(options, input), exit_status::success) << out.str();
    options.expect = "@" + scratch.file("absent.txt");
    EXPECT_EQ(run(options, input), exit_status::usage);
    EXPECT_NE(err.str().find("--expect: cannot read the list of machines"), std::string::npos) << err.str();
    // A list that names no machine is refused; accepted, it would be met by any input and the
    // check would pass without checking anything.
    options.expect = " , ";
    EXPECT_EQ(run(options, input), exit_status::usage);

    options.expect = "node02";
    options.format = CompareFormat::json;
    EXPECT_EQ(run(options, input), exit_status::expected_missing);
    const json document = json::parse(out.str());
    EXPECT_EQ(document["missing"], json::array({"node02"}));
    EXPECT_EQ(document["look_at"][0]["kind"], "wrong_image");
    EXPECT_EQ(document["look_at"][1]["kind"], "missing");
    EXPECT_TRUE(document["look_at"][1]["type"].is_null());
}

// Two sets, before and after: the verdict per version, type and work in each format, and the
// options that belong to ranking machines refused beside them.
TEST_F(CompareCommand, TwoSetsAreComparedWithAVerdict) {
    const testing::ScratchDirectory scratch;
    const std::string before = scratch.file("before.jsonl"), after = scratch.file("after.jsonl");
    std::vector<json> a, b;
    // The medians are 502 and 542, and 542 / 502 - 1 = 0.0797, shown as 8.0 %. The two ranges do
    // not overlap, so the exact two-sided p is 2 / 252 = 0.0079, 252 being the ways to choose 5 of
    // 10.
    for (int i = 0; i < 5; ++i) {
        a.push_back(fleet_run(500 + i, "bench", i));
        b.push_back(fleet_run(540 + i, "bench", i));
    }
    testing::write_text(before, json_lines_text(a));
    testing::write_text(after, json_lines_text(b));
    CompareOptions options;
    options.a_files = {before};
    options.b_files = {after};
    ASSERT_EQ(run(options), exit_status::success) << err.str();
    std::string table = out.str();
    EXPECT_EQ(table.rfind("Multi-core, version 1.2.0, the standard benchmark (by score, higher is faster)\n", 0), 0u)
        << table;
    EXPECT_NE(table.find("  Verdict: B is faster by 8.0 % (95 % CI "), std::string::npos) << table;
    EXPECT_NE(table.find("p = 0.0079 (Mann-Whitney)"), std::string::npos) << table;

    options.format = CompareFormat::json;
    ASSERT_EQ(run(options), exit_status::success);
    const json document = json::parse(out.str());
    ASSERT_EQ(document["comparisons"].size(), 1u);
    const json& row = document["comparisons"][0];
    EXPECT_EQ(row["verdict"], "faster");
    EXPECT_EQ(row["test"], "mann_whitney");
    EXPECT_EQ(row["a"]["runs"], 5);
    EXPECT_EQ(row["b"]["values"].size(), 5u);
    // Even the full range of five runs covers the median with a probability of 1 - 2 / 32, or
    // 93.75 %, which falls short of 95 %. Six runs would reach 96.9 %.
    EXPECT_TRUE(row["a"]["median_ci_lower"].is_null()) << "five runs give no interval of the median";
    EXPECT_LT(row["change_ci_lower"].get<double>(), 0.08);
    EXPECT_GT(row["change_ci_upper"].get<double>(), 0.08);

    options.format = CompareFormat::csv;
    ASSERT_EQ(run(options), exit_status::success);
    std::istringstream csv(out.str());
    std::string header, line;
    std::getline(csv, header);
    std::getline(csv, line);
    EXPECT_EQ(header.rfind("version,type,work,measured_by,a_runs,a_median,", 0), 0u) << header;
    // For each set: the number of runs, the median, two empty cells for its interval, then the
    // smallest and the largest value. The change follows as a fraction, not in percent.
    EXPECT_EQ(line.rfind("1.2.0,multi,the standard benchmark,score,5,502,,,500,504,5,542,,,540,544,0.0797,", 0), 0u)
        << line;
    EXPECT_NE(line.find(",mann_whitney,faster,B is faster by 8.0 %"), std::string::npos) << line;

    // Usage: both sets, and nothing of ranking machines beside them.
    const struct {
        const char* what;
        std::function<void(CompareOptions&)> change;
        const char* says;
    } refused[] = {
        {"A alone", [](CompareOptions& o) { o.b_files.clear(); }, "--a and --b name the two sets: give both"},
        {"files beside the sets", [](CompareOptions& o) { o.files = {"x.jsonl"}; }, "every file belongs to one"},
        {"a baseline", [](CompareOptions& o) { o.baseline = "x.jsonl"; }, "rank machines, not two sets"},
        {"standard input twice", [](CompareOptions& o) { o.a_files = {"-"}, o.b_files = {"-"}; },
         "named more than once"},
    };
    for (const auto& r : refused) {
        // A fresh copy for each case, so that one case's change cannot cause the next one's
        // refusal.
        CompareOptions o = options;
        r.change(o);
        EXPECT_EQ(run(o), exit_status::usage) << r.what;
        EXPECT_NE(err.str().find(r.says), std::string::npos) << r.what << ": " << err.str();
    }
    CompareOptions machines;
    machines.files = {before};
    machines.undetermined = UndeterminedPolicy::pass;
    EXPECT_EQ(run(machines), exit_status::usage);
    EXPECT_NE(err.str().find("--undetermined needs --fail-below"), std::string::npos) << err.str();
    // Put back to own_status so that the margin is the one option left to refuse.
    machines.undetermined = UndeterminedPolicy::own_status;
    machines.margin_percent = 5.0;
    EXPECT_EQ(run(machines), exit_status::usage);
    EXPECT_NE(err.str().find("--margin applies to two sets"), std::string::npos) << err.str();
}

TEST_F(CompareCommand, AnonymizeReplacesNamesAndFilesWithStablePseudonyms) {
    json a = early_run_line(500, "Xeon");
    a["system"]["computer_name"] = "secret-host-01";
    // A different score and date make this a second run of the same machine and not a repeat, so
    // two rows must carry the same pseudonym.
    json b = early_run_line(400, "Xeon", "2025-01-06T11:00:00");
    b["system"]["computer_name"] = "secret-host-01";
    CompareOptions options;
    options.files = {"-"};
    options.anonymize = true;
    options.salt = "fleet salt";
    options.format = CompareFormat::json;
    ASSERT_EQ(run(options, json_lines_text({a, b})), 0) << err.str();
    EXPECT_EQ(out.str().find("secret-host"), std::string::npos) << out.str();
    const json document = json::parse(out.str());
    const json& multi = document["rankings"][0]["multi"];
    // The expected name is computed with the same salt: the pseudonym depends on the salt and the
    // name, so the same pair gives the same result in another run.
    EXPECT_EQ(multi[0]["computer_name"], pseudonym("fleet salt", "secret-host-01"));
    EXPECT_EQ(multi[1]["computer_name"], multi[0]["computer_name"]) << "one machine, one pseudonym";
    // The source becomes the file's number and the line in it, so a file's name gives nothing
    // away. The baseline is numbered 0 in the heading checked below.
    EXPECT_EQ(multi[0]["source"], "file 1:1");

    const testing::ScratchDirectory scratch;
    // The file is named after the machine on purpose: if the baseline's path were printed, the
    // search for the name would find it.
    const std::string baseline = scratch.file("secret-host-01.jsonl");
    testing::write_text(baseline, json_lines_text({early_run_line(500, "Xeon")}));
    options.baseline = baseline;
    options.format = CompareFormat::table;
    ASSERT_EQ(run(options, json_lines_text({a, b})), 0) << err.str();
    EXPECT_EQ(out.str().find("secret-host"), std::string::npos) << "nor in the baseline's path\n" << out.str();
    EXPECT_NE(out.str().find("Against the baseline file 0:"), std::string::npos) << out.str();
}

TEST_F(CompareCommand, TableColumnsAlignByDisplayWidth) {
    CompareOptions options;
    options.files = {"-"};
    // The first two names take 10 bytes but 8 columns: two wide characters of three bytes each,
    // and an e with a combining accent that takes no column of its own. Padding by bytes would
    // shift their rows against the plain one.
    ASSERT_EQ(
        run(options, json_lines_text({early_run_line(300, "\xe4\xb8\xad\xe6\x96\x87 CPU"),
                                      early_run_line(200, "cafe\xcc\x81 CPU"), early_run_line(100, "Plain CPU")})),
        0);
    std::istringstream table(out.str());
    std::vector<std::size_t> threads_column;
    for (std::string row; std::getline(table, row);) {
        if (row.find("CPU") == std::string::npos && row.find("Threads") == std::string::npos) continue;
        // The column where the Threads column ends, as a terminal draws the row.
        const std::size_t at = row.find(row.find("Threads") != std::string::npos ? "Threads" : "  8  ");
        ASSERT_NE(at, std::string::npos) << row;
        // Both kinds of row are measured to the right edge of the column. In the header that is 7
        // past the start of "Threads"; in a run's row the match starts two spaces before the 8, so
        // the digit ends 3 further on.
        threads_column.push_back(display_width(row.substr(0, at)) + (row.find("Threads") != std::string::npos ? 7 : 3));
    }
    // The header and three runs. Without this count, rows that were skipped by the filter would go
    // unnoticed by the comparison below.
    ASSERT_EQ(threads_column.size(), 4u) << out.str();
    for (std::size_t column : threads_column) EXPECT_EQ(column, threads_column[0]) << out.str();
}

}  // namespace
}  // namespace pyrelite
