/*
 * Plays a series of runs without rendering anything: a test takes the next configuration, reports
 * a made-up verdict and looks at whether the series goes on. The table test covers order, repeats
 * and which verdicts end a series; the other covers round counting and cancelling.
 */
#include "bench/run_series.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pyrelite {
namespace {

// Only the worker count varies, so it is enough to tell which configuration a run came from.
BenchmarkConfig with_threads(std::int32_t threads) {
    return BenchmarkConfig{.samples = 1, .max_depth = 1, .tile_size = 8, .threads = threads, .width = 8, .height = 8};
}

// Sets just the reason for having no score; nullopt stands for a run that counts.
RunVerdict verdict(std::optional<NoScoreReason> no_score) {
    RunVerdict v;
    v.no_score = no_score;
    return v;
}

struct SeriesCase {
    const char* name;
    std::vector<std::int32_t> threads;  // the configurations asked for, by worker count
    // How many times the whole list is gone through, not each entry in turn: {1, 8} twice gives 1,
    // 8, 1, 8.
    std::int32_t repeat;
    // How each run ends; the series stops asking once it is done.
    std::vector<std::optional<NoScoreReason>> endings;
    std::vector<std::int32_t> expected_runs;  // worker counts of the runs started, in order
};

TEST(RunSeries, RunsInOrderRepeatsAlternatingAndStopsAtAWrongImage) {
    constexpr auto wrong = NoScoreReason::wrong_image;
    constexpr auto slept = NoScoreReason::suspended;
    const std::vector<SeriesCase> cases = {
        {"one run", {8}, 1, {std::nullopt}, {8}},
        {"both: single first", {1, 8}, 1, {std::nullopt, std::nullopt}, {1, 8}},
        {"repeated both alternates", {1, 8}, 3, std::vector<std::optional<NoScoreReason>>(6), {1, 8, 1, 8, 1, 8}},
        {"a wrong image ends it", {1, 8}, 2, {std::nullopt, wrong, std::nullopt}, {1, 8}},
        {"a wrong first image: no second run", {1, 8}, 1, {wrong, std::nullopt}, {1}},
        {"a run slept through does not end it", {1, 8}, 1, {slept, std::nullopt}, {1, 8}},
        {"nothing asked", {}, 3, {}, {}},
    };
    for (const SeriesCase& c : cases) {
        std::vector<BenchmarkConfig> configs;
        for (std::int32_t t : c.threads) configs.push_back(with_threads(t));
        RunSeries series(configs, c.repeat);
        std::vector<std::int32_t> started;
        // One step more than the endings listed, so a series that fails to stop shows up as an
        // extra run instead of looping forever.
        for (std::size_t i = 0; !series.done() && i < c.endings.size() + 1; ++i) {
            started.push_back(series.next().threads);
            // The extra step has no ending listed, so it reports an ordinary run rather than
            // reading past the vector.
            series.finished(verdict(i < c.endings.size() ? c.endings[i] : std::nullopt));
        }
        EXPECT_EQ(started, c.expected_runs) << c.name;
        EXPECT_TRUE(series.done()) << c.name;
    }
}

TEST(RunSeries, ACancelEndsItAndRoundsCountFromOne) {
    RunSeries series({with_threads(1), with_threads(8)}, 2);
    EXPECT_EQ(series.round(), 1);
    series.finished(verdict(std::nullopt));
    EXPECT_EQ(series.round(), 1);
    series.finished(verdict(std::nullopt));
    // Both configurations have now finished once, so the second round begins.
    EXPECT_EQ(series.round(), 2);
    EXPECT_EQ(series.runs_finished(), 2u);
    // Two of the four runs are still to come, so only the cancel can make the series done.
    series.cancel();
    EXPECT_TRUE(series.done());
    EXPECT_TRUE(RunSeries().done());
}

}  // namespace
}  // namespace pyrelite
