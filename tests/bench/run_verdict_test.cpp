// The verdict on a finished run, against a reference rendered for a tiny image and against the
// benchmark's own.
#include "bench/run_verdict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

#include "support/reference_image.h"

namespace pyrelite {
namespace {

// 4 x 3 tiles of 16 pixels, the last row 8 high.
constexpr BenchmarkConfig tiny_config{4, 5, 16, 2, 64, 40};

class RunVerdictTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        frame_ = new std::vector<std::uint8_t>(testing::render_frame(tiny_config));
        reference_ = new testing::OwnedReference(tiny_config, *frame_);
    }
    static void TearDownTestSuite() {
        delete reference_;
        delete frame_;
    }

    static FinishedRun run_of(std::span<const std::uint8_t> frame, BenchmarkConfig config = tiny_config,
                              std::span<const std::int32_t> only_tiles = {}, IntervalClocks clocks = {},
                              std::string emulated_on = {}) {
        return FinishedRun{config,
                           BenchmarkResult{RunType::multi, 4242, 28.29, config.threads, "2026-02-03T04:05:06", clocks},
                           frame,
                           only_tiles,
                           "Test CPU 9000",
                           std::move(emulated_on)};
    }

    // A timed interval of 28.29 s on the awake clock, in which the machine slept `slept_ns`. The
    // clocks start far apart, as a machine's clocks do after an earlier suspend.
    static IntervalClocks clocks_with_sleep(std::int64_t slept_ns) {
        const std::int64_t awake_begin = 5'000'000'000'000, total_begin = 9'123'456'789'012;
        const std::int64_t interval = 28'290'000'000;
        return IntervalClocks{awake_begin, awake_begin + interval, total_begin, total_begin + interval + slept_ns};
    }

    static std::vector<std::uint8_t>* frame_;
    static testing::OwnedReference* reference_;
};

std::vector<std::uint8_t>* RunVerdictTest::frame_ = nullptr;
testing::OwnedReference* RunVerdictTest::reference_ = nullptr;

TEST_F(RunVerdictTest, TheRightWholeImageIsScored) {
    EXPECT_TRUE(would_be_scored(tiny_config, {}, reference_->view()));
    const RunVerdict verdict = judge_run(run_of(*frame_), reference_->view());
    ASSERT_TRUE(verdict.scored());
    EXPECT_TRUE(verdict.compared);
    EXPECT_TRUE(verdict.image.verified());
    EXPECT_EQ(verdict.image.checked_tiles.size(), 12u);
    EXPECT_EQ(no_score_text(verdict), "");
}

TEST_F(RunVerdictTest, OneChangedByteMakesAWrongImageNamingItsTile) {
    struct Case {
        std::size_t byte;  // which byte of the frame changes
        std::int32_t tile;
    } cases[] = {
        {0, 0},                          // the first pixel's red
        {4 * (17 * 64 + 40) + 3, 6},     // row 17, column 40: the alpha of a pixel of tile 6
        {4 * (64 * 40) - 1, 11},         // the last byte, in the short bottom row
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> frame = *frame_;
        frame[c.byte] ^= 1;
        const RunVerdict verdict = judge_run(run_of(frame), reference_->view());
        EXPECT_TRUE(verdict.wrong_image()) << c.byte;
        EXPECT_EQ(verdict.image.mismatched_tiles, std::vector<std::int32_t>{c.tile}) << c.byte;
        EXPECT_EQ(no_score_text(verdict), "this machine or build computed a wrong image (1 tile differs from the reference)");
    }
}

TEST_F(RunVerdictTest, APartialRunIsComparedButNeverScored) {
    // Only tiles 1 and 5 were rendered: the rest of the frame stays zero and is not compared.
    std::vector<std::uint8_t> frame(frame_->size(), 0);
    for (int row = 0; row < 32; ++row) {
        for (int column = 16; column < 32; ++column) {
            const std::size_t at = 4 * (static_cast<std::size_t>(row) * 64 + column);
            for (int b = 0; b < 4; ++b) frame[at + b] = (*frame_)[at + b];
        }
    }
    const std::int32_t tiles[] = {1, 5};
    EXPECT_FALSE(would_be_scored(tiny_config, tiles, reference_->view()));
    const RunVerdict partial = judge_run(run_of(frame, tiny_config, tiles), reference_->view());
    EXPECT_EQ(partial.no_score, NoScoreReason::partial_run);
    EXPECT_TRUE(partial.image.verified());
    EXPECT_EQ(no_score_text(partial), "a partial run is not a benchmark score");

    frame[4 * (20 * 64 + 20)] ^= 0x80;  // inside tile 5
    const RunVerdict wrong = judge_run(run_of(frame, tiny_config, tiles), reference_->view());
    EXPECT_TRUE(wrong.wrong_image()) << "a wrong tile outweighs a partial run";
    EXPECT_EQ(wrong.image.mismatched_tiles, std::vector<std::int32_t>{5});
}

TEST_F(RunVerdictTest, AnotherConfigurationIsCustomUncheckedAndUnrecorded) {
    BenchmarkConfig more_samples = tiny_config;
    more_samples.samples = 5;
    BenchmarkConfig other_threads = tiny_config;
    other_threads.threads = 7;
    EXPECT_EQ(judge_run(run_of(*frame_, other_threads), reference_->view()).no_score, std::nullopt)
        << "the thread count is not part of the image";
    EXPECT_TRUE(would_be_scored(other_threads, {}, reference_->view()));
    EXPECT_FALSE(would_be_scored(more_samples, {}, reference_->view()));

    const RunVerdict custom = judge_run(run_of(*frame_, more_samples), reference_->view());
    EXPECT_EQ(custom.no_score, NoScoreReason::custom_configuration);
    EXPECT_FALSE(custom.compared);
    EXPECT_EQ(custom.image.image_sha256, reference_->view().image_sha256) << "the digest is still reported";
    // Without a reference of its own, the tiny image is a custom run of the benchmark: no score can
    // claim it was 1920 x 1080 at 128 samples.
    EXPECT_EQ(judge_run(run_of(*frame_)).no_score, NoScoreReason::custom_configuration);
}

TEST_F(RunVerdictTest, ARunTheMachineSleptThroughIsNotScored) {
    struct Case {
        std::int64_t slept_ns;
        bool scored;
        const char* text;
    } cases[] = {
        {0, true, ""},
        {-3'000'000, true, ""},  // the total clock a little behind: no suspend, not a negative one
        {500'000'000, true, ""},
        {1'000'000'000, true, ""},  // the limit itself is tolerated
        {30'000'000'000, false, "interrupted by a suspend of 30 s"},
        {5'400'600'000'000, false, "interrupted by a suspend of 5401 s"},
    };
    for (const Case& c : cases) {
        const RunVerdict verdict = judge_run(run_of(*frame_, tiny_config, {}, clocks_with_sleep(c.slept_ns)), reference_->view());
        EXPECT_EQ(verdict.scored(), c.scored) << c.slept_ns;
        EXPECT_EQ(verdict.suspended(), !c.scored) << c.slept_ns;
        EXPECT_EQ(no_score_text(verdict), c.text);
        EXPECT_DOUBLE_EQ(verdict.suspended_seconds, std::max<std::int64_t>(c.slept_ns, 0) * 1e-9) << c.slept_ns;
        EXPECT_TRUE(verdict.image.verified()) << "the image is still checked";
    }

    // A wrong image is said first; a suspend outweighs a custom or partial run, whose time the user
    // still reads.
    std::vector<std::uint8_t> wrong = *frame_;
    wrong[0] ^= 1;
    const IntervalClocks slept = clocks_with_sleep(30'000'000'000);
    EXPECT_TRUE(judge_run(run_of(wrong, tiny_config, {}, slept), reference_->view()).wrong_image());
    BenchmarkConfig custom = tiny_config;
    custom.samples = 5;
    EXPECT_TRUE(judge_run(run_of(*frame_, custom, {}, slept), reference_->view()).suspended());
    const std::int32_t tiles[] = {0};
    EXPECT_TRUE(judge_run(run_of(*frame_, tiny_config, tiles, slept), reference_->view()).suspended());
}

// An emulated run is verified as any other, but its time is the emulator's: no score, no record,
// whatever else is true of it; only a wrong image is said first.
TEST_F(RunVerdictTest, AnEmulatedRunIsVerifiedButNeverScored) {
    const std::string emulated_text = "emulated on an x86-64 processor: the time measures the emulator, not this machine";
    const RunVerdict right = judge_run(run_of(*frame_, tiny_config, {}, {}, "x86-64"), reference_->view());
    EXPECT_TRUE(right.emulated());
    EXPECT_TRUE(right.image.verified());
    EXPECT_EQ(no_score_text(right), emulated_text);

    BenchmarkConfig custom = tiny_config;
    custom.samples = 5;
    const std::int32_t tiles[] = {0};
    EXPECT_TRUE(judge_run(run_of(*frame_, custom, {}, {}, "x86-64"), reference_->view()).emulated());
    EXPECT_TRUE(judge_run(run_of(*frame_, tiny_config, tiles, clocks_with_sleep(5'000'000'000), "x86-64"),
                          reference_->view()).emulated());

    std::vector<std::uint8_t> frame = *frame_;
    frame[0] ^= 1;
    EXPECT_TRUE(judge_run(run_of(frame, tiny_config, {}, {}, "x86-64"), reference_->view()).wrong_image());
}

TEST(RunVerdictStandard, AWrongStandardImageNamesEveryDifferingTile) {
    std::vector<std::uint8_t> black(std::size_t{4} * 1920 * 1080, 0);
    const RunVerdict verdict = judge_run(
        FinishedRun{standard_config(2), BenchmarkResult{RunType::multi, 1, 1.0, 2, "d", {}}, black, {}, "cpu", {}});
    ASSERT_TRUE(verdict.wrong_image());
    EXPECT_EQ(verdict.image.mismatched_tiles.size(), 2040u);
}

TEST(RunVerdictText, TileListsAreShortened) {
    const std::int32_t tiles[] = {3, 17, 250, 1999};
    EXPECT_EQ(format_tile_list(tiles, 20), "3, 17, 250, 1999");
    EXPECT_EQ(format_tile_list(tiles, 2), "3, 17, ... (4 in all)");
    EXPECT_EQ(format_tile_list({}, 5), "");
}

}  // namespace
}  // namespace pyrelite
