// Ranking runs per version and type, the runs set apart, the machines of a fleet in their groups and
// against a baseline.
#include "analysis/comparison.h"

#include <gtest/gtest.h>

#include "analysis/machine_groups.h"
#include "analysis/run_statistics.h"

namespace pyrelite {
namespace {

// A rank is one more than the number of strictly larger figures: in 9, 8, 8, 8, 1, 1 the three
// eights share rank 2 and the ones get 5, because four figures beat them. The figures are given
// best first.
TEST(CompetitionRanks, EqualFiguresShareARankAndTheNextCountsThemAll) {
    const struct {
        std::vector<double> figures;
        std::vector<std::int32_t> ranks;
    } cases[] = {
        {{}, {}},
        {{500}, {1}},
        {{500, 400, 400, 300}, {1, 2, 2, 4}},
        {{7, 7, 7}, {1, 1, 1}},
        {{9, 8, 8, 8, 1, 1}, {1, 2, 2, 2, 5, 5}},
    };
    for (const auto& c : cases) EXPECT_EQ(competition_ranks(c.figures), c.ranks);
}

// The same median and deviation wherever the figures come from: a series' summary and a fleet's groups.
TEST(Median, OfAnOddCountTheMiddleOfAnEvenTheMeanOfTheTwo) {
    // No figures give 0 rather than an error, so a caller that must tell "none" from "zero" has to
    // look at the count.
    EXPECT_EQ(median_of({}), 0.0);
    EXPECT_EQ(median_of({3, 1, 2}), 2.0);
    EXPECT_EQ(median_of({4, 1, 3, 2}), 2.5);
    // The median is 11 and the distances from it are 1, 1, 0, 39 and 2, whose median is 1: the
    // stray 50 does not widen the deviation.
    const std::vector<double> values = {10, 12, 11, 50, 9};
    EXPECT_EQ(median_absolute_deviation(values, median_of(values)), 1.0);
}

// Everything but the processor, version and file follows from the type and score, so two calls
// with equal arguments give the same run from the same source line, which the duplicate checks
// rely on. The remainder by 9 keeps the day a single digit from 1 to 9, which fits the "0" before
// it: a score of 300 gives day 04.
FoundRun found(RunType type, int score, const std::string& cpu, std::string not_ranked_because = "",
               std::string version = "1.2.0", const std::string& file = "a") {
    FoundRun r;
    r.result.type = type;
    r.result.score = score;
    r.result.time_seconds = 120000.0 / score;
    r.result.threads = type == RunType::single ? 1 : 4;
    r.result.system.cpu_name = cpu;
    r.result.date = "2025-01-0" + std::to_string(score % 9 + 1) + "T00:00:00";
    r.result.version = std::move(version);
    // Must come before the next line, which moves the reason out and leaves the parameter in an
    // unspecified state.
    r.result.verified = not_ranked_because.empty();
    r.not_ranked_because = std::move(not_ranked_because);
    r.source = file + ":" + std::to_string(score);
    return r;
}

TEST(CompareRuns, RanksEachTypeBestFirstWithSharedRanksAndSetsTheRestApart) {
    // One run seen through two files: the copy differs in its source and in the operating system,
    // which the first lacks. compare_runs must count it once and merge what the copy adds.
    FoundRun from_history = found(RunType::multi, 300, "A", "", "1.2.0", "history.json");
    FoundRun same_from_lines = from_history;
    same_from_lines.result.system.os_name = "Debian";
    same_from_lines.source = "runs.jsonl:12";
    // A score of 9999 would take rank 1 and shrink every relative figure, so the expectations on
    // the ranking also prove that a run with a failed check stays out of it.
    FoundRun doubtful = found(RunType::multi, 9999, "F");
    doubtful.failed_check = "score does not match its time";
    const Comparison c =
        compare_runs({found(RunType::multi, 200, "B"), from_history, found(RunType::single, 90, "A"),
                      found(RunType::multi, 200, "C"), found(RunType::multi, 900, "D", "a custom configuration"),
                      same_from_lines, found(RunType::multi, 150, "E"), doubtful},
                     std::nullopt);
    ASSERT_EQ(c.versions.size(), 1u);
    const VersionRankings& v = c.versions[0];
    // A's two copies count once, and D and F are set apart, which leaves A, B, C and E. B and C
    // have the same score, date and source but different processors, so they must not be taken for
    // one run.
    ASSERT_EQ(v.multi.size(), 4u);
    EXPECT_EQ(v.multi[0].run.result.system.cpu_name, "A");
    EXPECT_EQ(v.multi[0].run.result.system.os_name, "Debian") << "the duplicate's OS fills the gap";
    EXPECT_EQ(c.duplicates, 1u);
    EXPECT_EQ(c.repeated, 0u);
    EXPECT_EQ(v.multi[0].rank, 1);
    EXPECT_EQ(v.multi[1].rank, 2);
    EXPECT_EQ(v.multi[2].rank, 2);
    EXPECT_EQ(v.multi[3].rank, 4);
    // Relative to the best ranked run of the same type and version: 150 / 300. D's 900 does not
    // count as the best.
    EXPECT_DOUBLE_EQ(v.multi[3].relative, 0.5);
    ASSERT_EQ(v.single.size(), 1u);
    EXPECT_DOUBLE_EQ(v.single[0].relative, 1.0);
    ASSERT_EQ(c.not_ranked.size(), 1u) << "a custom run is never ranked, whatever its score";
    EXPECT_EQ(c.not_ranked[0].result.system.cpu_name, "D");
    ASSERT_EQ(c.failed_checks.size(), 1u);
    EXPECT_EQ(c.failed_checks[0].result.system.cpu_name, "F");

    const Comparison single_only =
        compare_runs({found(RunType::multi, 200, "B"), found(RunType::single, 90, "A")}, RunType::single);
    ASSERT_EQ(single_only.versions.size(), 1u);
    EXPECT_TRUE(single_only.versions[0].multi.empty());
    EXPECT_EQ(single_only.versions[0].single.size(), 1u);

    // The same line twice in one file (a file appended to twice) is one run, not one of two files.
    const Comparison repeated =
        compare_runs({found(RunType::multi, 200, "B"), found(RunType::multi, 200, "B")}, std::nullopt);
    EXPECT_EQ(repeated.repeated, 1u);
    EXPECT_EQ(repeated.duplicates, 0u);
    EXPECT_EQ(repeated.versions[0].multi.size(), 1u);
}

TEST(CompareRuns, EachVersionIsRankedAloneNewestFirstAndRunsWithoutOneAreSetApart) {
    const Comparison c =
        compare_runs({found(RunType::multi, 500, "Old", "", ""), found(RunType::multi, 200, "A", "", "1.9.0"),
                      found(RunType::multi, 100, "B", "", "1.10.0"), found(RunType::multi, 300, "C", "", "1.9.0"),
                      found(RunType::single, 50, "D", "", ""), found(RunType::multi, 400, "E", "", "1.2.0")},
                     std::nullopt);
    // Compared as text, "1.10.0" would sort below "1.9.0"; by numbers it is the newest and comes
    // first.
    ASSERT_EQ(c.versions.size(), 3u);
    EXPECT_EQ(c.versions[0].version, "1.10.0");
    EXPECT_EQ(c.versions[1].version, "1.9.0");
    EXPECT_EQ(c.versions[2].version, "1.2.0");
    ASSERT_EQ(c.versions[1].multi.size(), 2u);
    EXPECT_EQ(c.versions[1].multi[0].run.result.system.cpu_name, "C");
    // A's 200 is measured against C's 300, the best under 1.9.0, and not against the 400 of 1.2.0.
    EXPECT_DOUBLE_EQ(c.versions[1].multi[1].relative, 200.0 / 300.0);
    EXPECT_DOUBLE_EQ(c.versions[0].multi[0].relative, 1.0) << "the best of its own version, whatever others scored";
    ASSERT_EQ(c.version_not_recorded.size(), 2u);
    // D comes before Old although Old was passed first, so this list does not keep the order of
    // the input.
    EXPECT_EQ(c.version_not_recorded[0].result.system.cpu_name, "D");
    EXPECT_EQ(c.version_not_recorded[1].result.system.cpu_name, "Old");
}

// Leading zeros do not count, and when one version merely continues the other, the longer is the
// higher: 1.2 is below 1.2.0. The twenty-digit number is beyond 64 bits, so the comparison must
// hold without fitting each part into an integer.
TEST(CompareRuns, VersionsCompareByTheirNumbers) {
    const struct {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.2.0", "1.2.0", 0}, {"1.10.0", "1.9.0", 1}, {"1.2.0", "1.2.1", -1},    {"2.0.0", "10.0.0", -1},
        {"1.2", "1.2.0", -1},  {"01.2.0", "1.2.0", 0}, {"1.2.0-rc1", "1.2.0", 1}, {"99999999999999999999.0", "9.0", 1},
    };
    for (const auto& c : cases) {
        // Both directions are checked because sorting by this function needs swapped arguments to
        // give the opposite sign.
        EXPECT_EQ(compare_versions(c.a, c.b), c.order) << c.a << " " << c.b;
        EXPECT_EQ(compare_versions(c.b, c.a), -c.order) << c.b << " " << c.a;
    }
}

// A group's median is its machines' medians' median; its noise the larger of 5 % of that and three
// median absolute deviations; a machine below the median by more than the noise is slow for it.
TEST(MachineGroups, SpreadAndSlowMachinesOfAGroup) {
    // In the first case the median is 4995 and the distances are 5, 15, 5 and 895, so the
    // deviation is 10. Three of those are 30, less than 5 % of the median, 249.75, so the noise is
    // 249.75 and a machine is slow below 4745.25. In the second, three deviations make 30 against
    // 5, and 80 stays above the limit of 70.
    const struct {
        const char* name;
        std::vector<double> medians;
        double median, mad, noise;
        // One entry for each entry of medians, in the same order; the loop below indexes both with
        // i.
        std::vector<bool> slow;
    } cases[] = {
        {"a slow twin", {5000, 5010, 4990, 4100}, 4995, 10, 249.75, {false, false, false, true}},
        {"noise from the MAD, larger than 5 %",
         {100, 90, 110, 80, 120},
         100,
         10,
         30,
         {false, false, false, false, false}},
        {"just inside 5 %", {100, 100, 95.5}, 100, 0, 5, {false, false, false}},
        {"just outside 5 %", {100, 100, 94.9}, 100, 0, 5, {false, false, true}},
        {"a group of one", {5000}, 5000, 0, 250, {false}},
        // Two machines cannot tell which of them is the odd one: half their gap is their MAD.
        {"two machines", {100, 80}, 90, 10, 30, {false, false}},
    };
    for (const auto& c : cases) {
        const GroupSpread spread = group_spread(c.medians);
        EXPECT_DOUBLE_EQ(spread.median, c.median) << c.name;
        EXPECT_DOUBLE_EQ(spread.mad, c.mad) << c.name;
        EXPECT_DOUBLE_EQ(spread.noise, c.noise) << c.name;
        for (std::size_t i = 0; i < c.medians.size(); ++i) {
            EXPECT_EQ(slow_for_group(c.medians[i], spread), c.slow[i]) << c.name << ", machine " << i;
        }
    }
}

// Hour and minute are derived from the score and always have two digits, 10 to 19 and 10 to 59, so
// the timestamp stays well formed: 505 gives 15:15. The machine's name goes into both the computer
// name and the source.
FoundRun on_machine(int score, const std::string& machine, const std::string& cpu = "Xeon",
                    const std::string& version = "1.2.0") {
    FoundRun r;
    r.result.type = RunType::multi;
    r.result.score = score;
    r.result.time_seconds = 120000.0 / score;
    r.result.threads = 8;
    r.result.system.cpu_name = cpu;
    r.result.date = "2025-01-05T" + std::to_string(10 + score % 10) + ":" + std::to_string(10 + score % 50) + ":00";
    r.result.version = version;
    r.result.verified = true;
    r.result.system.computer_name = machine;
    r.source = machine + ".jsonl:" + std::to_string(score);
    return r;
}

TEST(MachineGroups, MachinesGroupByVersionProcessorAndThreadsEachByItsMedian) {
    // Same processor and version as the others but half the threads, which must be enough to put
    // it in a group of its own.
    FoundRun fewer_threads = on_machine(300, "half");
    fewer_threads.result.threads = 4;
    FoundRun from_history = on_machine(503, "");
    // The ":3" is the position within the file; the machine is expected to be named by the part
    // before it.
    from_history.source = "old/history.json:3";
    const Comparison c =
        compare_runs({on_machine(500, "a"), on_machine(510, "a"), on_machine(490, "a"), on_machine(505, "b"),
                      on_machine(400, "slow"), on_machine(402, "slow"), on_machine(900, "epyc", "EPYC"), fewer_threads,
                      from_history, on_machine(480, "a", "Xeon", "1.3.0")},
                     std::nullopt);
    const std::vector<MachineGroup> groups = machine_groups(c);
    // Newest version first; within 1.2.0, EPYC comes before Xeon, and four threads before eight.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].version, "1.3.0");
    EXPECT_EQ(groups[1].cpu, "EPYC");
    EXPECT_EQ(groups[2].threads, 4);
    const MachineGroup& xeon = groups[3];
    EXPECT_EQ(xeon.cpu, "Xeon");
    EXPECT_EQ(xeon.threads, 8);
    ASSERT_EQ(xeon.machines.size(), 4u);
    EXPECT_EQ(xeon.machines[0].machine, "slow") << "lowest median first";
    EXPECT_EQ(xeon.machines[0].statistics.count, 2u);
    EXPECT_EQ(xeon.machines[0].scores, (std::vector<double>{402, 400})) << "best first, as ranked";
    EXPECT_DOUBLE_EQ(xeon.machines[0].median(), 401);
    EXPECT_TRUE(xeon.machines[0].slow);
    // The group's median is taken over the machines' medians 401, 500, 503 and 505, giving 501.5.
    // Over the seven single runs it would be 500, so this tells the two apart: a machine with many
    // runs must not weigh more than one with few.
    EXPECT_NEAR(xeon.machines[0].against_group, 401.0 / 501.5 - 1.0, 1e-12);
    EXPECT_EQ(xeon.machines[1].machine, "a");
    EXPECT_DOUBLE_EQ(xeon.machines[1].median(), 500);
    EXPECT_EQ(xeon.machines[2].machine, "old/history.json") << "a history names no machine: its file stands for it";
    EXPECT_DOUBLE_EQ(xeon.spread.median, 501.5);
    // True as soon as one group holds two machines; the second call has two groups of one, where
    // no machine has a peer to be compared with.
    EXPECT_TRUE(machines_share_hardware(groups));
    EXPECT_FALSE(machines_share_hardware(
        machine_groups(compare_runs({on_machine(500, "a"), on_machine(900, "e", "EPYC")}, std::nullopt))));

    // Against a baseline: the baseline's runs of the same version, type, processor and threads.
    const Comparison baseline =
        compare_runs({on_machine(520, "ref"), on_machine(480, "ref2"), on_machine(450, "ref3")}, std::nullopt);
    const std::vector<BaselineCheck> checks = check_against_baseline(groups, baseline, 10.0);
    // One check for each machine in each group: four in the large Xeon group and one in each of
    // the other three. Machine "a" is checked twice, once per version.
    ASSERT_EQ(checks.size(), 7u);
    for (const BaselineCheck& check : checks) {
        // The baseline holds only 1.2.0 runs on a Xeon with eight threads, so the other three
        // checks have nothing to compare with.
        if (check.cpu != "Xeon" || check.threads != 8 || check.version != "1.2.0") {
            EXPECT_FALSE(check.comparison) << check.machine;
            EXPECT_EQ(check.outcome, BaselineOutcome::undetermined) << "never passed unseen: " << check.machine;
            continue;
        }
        ASSERT_TRUE(check.comparison) << check.machine;
        // The baseline's runs are pooled across its three machines: the median of 520, 480 and
        // 450.
        EXPECT_DOUBLE_EQ(*check.baseline_median(), 480);
        // The baseline is side A of the comparison and the machine side B, so a negative change
        // means the machine is slower.
        EXPECT_EQ(check.comparison->b.count, check.statistics.count);
    }
    // Without a limit, the figures only inform.
    for (const BaselineCheck& check : check_against_baseline(groups, baseline, std::nullopt)) {
        EXPECT_EQ(check.outcome, BaselineOutcome::informed) << check.machine;
    }
}

TEST(MachineGroups, AgainstTheBaselineBelowNotBelowOrUndetermined) {
    struct Case {
        const char* name;
        std::vector<double> baseline, machine;
        BaselineOutcome outcome;
        const char* why;  // the start of the reason, for a machine below or undetermined
    };
    // The median is 500.5, the figure the percentages below come from: 426 is 14.9 % under it, 300
    // is 40.1 % and 450, the median of 380 and 520, is 10.1 %.
    const std::vector<double> reference{500, 505, 498, 502, 499, 501};
    const Case cases[] = {
        // Six runs against five with no overlap: the exact p-value is 2 / C(11, 5) = 0.0043.
        {"steadily 15 % below",
         reference,
         {425, 428, 424, 426, 427},
         BaselineOutcome::below,
         "below the baseline by 14.9 % (more than 10 %; p = 0.0043)"},
        {"within noise of the baseline", reference, {497, 503, 500, 501}, BaselineOutcome::not_below, ""},
        // A few percent slower, and surely so, but surely not 10 %: not below.
        {"slower, but within the limit", reference, {480, 482, 481, 479, 483}, BaselineOutcome::not_below, ""},
        {"one run, far below",
         reference,
         {300},
         BaselineOutcome::undetermined,
         "undetermined: 1 run against the baseline's 6, and a test needs 2 or more on each side (its median is -40.1 "
         "%"},
        {"two runs far apart",
         reference,
         {380, 520},
         BaselineOutcome::undetermined,
         "undetermined: its median is -10.1 % against the baseline's, but its runs and the baseline's spread too far"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        // The limit is a fraction here, 0.10, while check_against_baseline takes it in percent,
        // 10.0. The reason comes back through `why`, so it is declared afresh for each case.
        EXPECT_EQ(judge_against_baseline(compare_sets(c.baseline, c.machine, MeasuredBy::score), 0.10, why), c.outcome);
        // Only the start is compared, so the rest of a reason can be reworded without touching
        // these cases.
        EXPECT_EQ(why.substr(0, std::string(c.why).size()), c.why);
    }
}

}  // namespace
}  // namespace pyrelite
