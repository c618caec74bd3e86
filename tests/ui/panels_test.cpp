// The panels driven as a user drives them: frames with mouse clicks on a real engine rendering a tiny
// image, a real history file in a scratch directory.
#include <gtest/gtest.h>
#include <unistd.h>
#if PYRELITE_TEST_OTHER_PROCESSES
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <thread>

#include "history/history_json.h"
#include "platform/processor_count.h"
#include "pyrelite_version.h"
#include "sysinfo/benchmark_environment.h"
#include "imgui_harness.h"
#include "support/fake_preview_texture.h"
#include "support/logind_mock.h"
#include "support/recorded_runs.h"
#include "support/reference_image.h"
#include "support/scratch_directory.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {
namespace {

namespace fs = std::filesystem;
using testing::recorded_run;

// About a second of single-core work, so that a run is still going when a test clicks Cancel two
// frames after it started.
constexpr BenchmarkConfig small_run{8, 10, 16, 1, 128, 72};

class Panels : public ::testing::Test {
protected:
    // The runs' image, rendered once: finished runs are judged against it as the benchmark's runs are
    // against the benchmark's image.
    static void SetUpTestSuite() {
        BenchmarkConfig on_two = small_run;
        on_two.threads = 2;
        small_frame_ = new std::vector<std::uint8_t>(testing::render_frame(on_two));
        small_reference_ = new testing::OwnedReference(small_run, *small_frame_);
    }
    static void TearDownTestSuite() {
        delete small_reference_;
        delete small_frame_;
    }

    std::string history_path() const { return (dir_ / "history.json").string(); }

    // `measured_load`: other programs' load is this machine's, as measured, not none.
    std::unique_ptr<AppUi> make_app(const ImageReference& reference = small_reference_->view(),
                                    bool measured_load = false, const BenchmarkConfig& run = small_run) {
        auto app = std::make_unique<AppUi>(history_path(), run, reference);
        app->ui_font = imgui_.fonts.ui_font;
        app->mono_font = imgui_.fonts.mono_font;
        app->score_font = imgui_.fonts.score_font;
        app->title_font = imgui_.fonts.title_font;
        // Whatever else this machine runs meanwhile, the tests' runs are not warned of it.
        if (!measured_load) app->others_busy_share = [] { return std::optional<double>(); };
        app->history.load();
        app->single_score = app->history.best_score(RunType::single);
        app->multi_score = app->history.best_score(RunType::multi);
        draw(*app);  // a window's first frame lays it out without drawing its items
        return app;
    }

    std::string draw(AppUi& app) {
        return imgui_.frame([&] { app.draw(); });
    }

    // The centre of a button of the left column, found by hovering over the column.
    // The search may start lower down (`from_y`), to keep it short while a run is going.
    ImVec2 find_left_button(AppUi& app, const char* label, float from_y = 0) {
        draw(app);
        ImGuiWindow* left = imgui_.child_window("##left");
        EXPECT_NE(left, nullptr);
        const ImGuiID id = left->GetID(label);
        const float x = left->Pos.x + left->Size.x * 0.5f;
        const float top = std::max(left->Pos.y, from_y);
        auto at = imgui_.find_item(id, ImRect(x, top, x + 1, left->Pos.y + left->Size.y), 4, [&] { app.draw(); });
        EXPECT_TRUE(at.has_value()) << "no button " << label;
        return at.value_or(ImVec2(-1, -1));
    }

    // The Cancel button only exists during a run: one is started, the button found and the run cancelled.
    ImVec2 find_cancel_button(AppUi& app) {
        const float below_run_both = find_left_button(app, "  Run Both  ").y;
        imgui_.click(find_left_button(app, "  Single-Core  "), [&] { app.draw(); });
        const ImVec2 cancel = find_left_button(app, "  Cancel  ", below_run_both);
        imgui_.click(cancel, [&] { app.draw(); });
        draw_until_idle(app);
        EXPECT_TRUE(app.history.entries().empty()) << "the search run was cancelled";
        return cancel;
    }

    // Draws frames until the engine has been idle for a frame (its result, if any, then taken). The
    // limit is a time, not a count of frames: under a sanitizer, with every processor busy with other
    // tests, a small run takes tens of seconds.
    std::string draw_until_idle(AppUi& app) {
        std::string text;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while ((app.engine.is_running() || app.engine.has_result()) && std::chrono::steady_clock::now() < deadline) {
            text = draw(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(app.engine.is_running());
        return text;
    }

    void write_history(const std::vector<HistoryEntry>& entries) {
        HistoryStore store(history_path());
        for (const HistoryEntry& e : entries) store.add(e);
    }

    // The fonts a Debian desktop falls back to; the built-in font where they are missing.
    static FontFiles desktop_fonts() {
        FontFiles files{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
        if (!fs::exists(files.sans) || !fs::exists(files.mono)) return {};
        return files;
    }

    ImGuiHarness imgui_{1.0f, ImVec2(1600, 900), desktop_fonts()};
    testing::ScratchDirectory scratch_;
    const fs::path dir_{scratch_.path()};
    static std::vector<std::uint8_t>* small_frame_;
    static testing::OwnedReference* small_reference_;
};

std::vector<std::uint8_t>* Panels::small_frame_ = nullptr;
testing::OwnedReference* Panels::small_reference_ = nullptr;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(Panels, ScorePanelShowsDashesWithoutHistoryAndTheBestScoresWithIt) {
    {
        auto app = make_app();
        const std::string text = draw(*app);
        EXPECT_TRUE(contains(text, "SC: ---")) << text;
        EXPECT_TRUE(contains(text, "MC: ---")) << text;
        EXPECT_FALSE(contains(text, "Best:"));
        EXPECT_TRUE(contains(text, "No results yet"));
    }
    write_history({recorded_run(RunType::single, 812, "2026-01-02T03:04:05"),
                   recorded_run(RunType::single, 790, "2026-01-03T03:04:05")});
    auto app = make_app();
    const std::string text = draw(*app);
    EXPECT_TRUE(contains(text, "SC: 812")) << text;
    EXPECT_TRUE(contains(text, "MC: ---")) << text;
    EXPECT_TRUE(contains(text, "Best:"));
    EXPECT_TRUE(contains(text, "  SC: 812"));
    EXPECT_FALSE(contains(text, "  MC:")) << text;
}

// Whether the last frame drew anything in `colour` inside the history's table, which scrolls in a
// window of its own.
bool history_table_drew(ImGuiWindow* right, const ImVec4& colour) {
    const ImGuiTable* table = ImGui::TableFindByID(right->GetID("##history"));
    if (table == nullptr) return false;
    const ImU32 packed = ImGui::ColorConvertFloat4ToU32(colour);
    for (const ImDrawVert& vertex : table->InnerWindow->DrawList->VtxBuffer) {
        if (vertex.col == packed) return true;
    }
    return false;
}

ImVec4 dimmed(ImVec4 colour) {
    colour.w *= 0.45f;
    return colour;
}

// An upgrade: the history of an older version is listed, dimmed and marked, but its scores are not
// this version's, so neither the shown scores nor the best come from them until this version runs.
TEST_F(Panels, RunsOfOtherVersionsAreDimmedMarkedAndLeftOutOfTheBest) {
    HistoryEntry before_versions = recorded_run(RunType::single, 950, "2025-11-01T10:00:00");
    before_versions.version = "";
    HistoryEntry newer = recorded_run(RunType::multi, 905, "2025-11-02T10:00:00");
    newer.version = "99.1.0";
    write_history({before_versions, newer});
    auto app = make_app();
    std::string text = draw(*app);
    EXPECT_TRUE(contains(text, "SC: ---")) << text;
    EXPECT_TRUE(contains(text, "MC: ---")) << text;
    EXPECT_FALSE(contains(text, "Best:")) << text;
    EXPECT_TRUE(contains(text, "| 1 | SC | 950 | 126.3s | 2025-11-01 [ X ] <1.2 |")) << text;
    EXPECT_TRUE(contains(text, "| 2 | MC | 905 | 132.6s | 2025-11-02 [ X ] 99.1.0 |")) << text;
    EXPECT_TRUE(contains(text, "Dimmed: runs of other versions, not counted as the best. <1.2: recorded before "
                               "version 1.2, which did not record it."))
        << text;
    ImGuiWindow* right = imgui_.child_window("##right");
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(history_table_drew(right, dimmed(accent_teal)));
    EXPECT_TRUE(history_table_drew(right, dimmed(accent_orange)));
    EXPECT_FALSE(history_table_drew(right, accent_teal));

    app->history.add(recorded_run(RunType::single, 700, "2026-01-01T00:00:01"));
    text = draw(*app);
    EXPECT_TRUE(contains(text, "Best:")) << text;
    EXPECT_TRUE(contains(text, "  SC: 700")) << text;
    EXPECT_FALSE(contains(text, "  MC:")) << text;
    // The library ends logged lines with "\r\n" on Windows.
    EXPECT_TRUE(contains(text, "2026-01-01 [ X ] |\n") || contains(text, "2026-01-01 [ X ] |\r\n"))
        << "no mark on this version's run:\n" << text;
    EXPECT_TRUE(history_table_drew(right, accent_teal));
}

// Several runs of a type: their median and how sure it is under the table, the interval from six runs
// on; runs of other versions and single runs say nothing of the kind.
TEST_F(Panels, TheHistorySaysHowSureEachTypesMedianIs) {
    std::vector<HistoryEntry> runs;
    for (int score : {810, 790, 805}) runs.push_back(recorded_run(RunType::single, score, "2026-01-02T03:04:05"));
    for (int score : {2010, 1990, 2030, 1980, 2000, 2020, 2040}) {
        runs.push_back(recorded_run(RunType::multi, score, "2026-01-03T03:04:05"));
    }
    HistoryEntry older = recorded_run(RunType::multi, 9000, "2025-01-03T03:04:05");
    older.version = "1.0.0";
    runs.push_back(older);
    HistoryEntry other_workers = recorded_run(RunType::multi, 1000, "2026-01-04T03:04:05");
    other_workers.threads = 4;
    runs.push_back(other_workers);
    write_history(runs);
    auto app = make_app();
    const std::string text = draw(*app);
    EXPECT_TRUE(contains(text, "SC, 3 runs: median 805, range 790 to 810 (a 95 % CI needs 6 runs)")) << text;
    // Seven runs: the lowest and the highest bound the median's 95 % interval (the 1st and 7th of 7).
    EXPECT_TRUE(contains(text, "MC 8T, 7 runs: median 2010, 95 % CI 1980 to 2040")) << text;
    EXPECT_FALSE(contains(text, "MC 4T,")) << "one run has no spread to tell\n" << text;
}

// A damaged or hand-edited run is listed, but its figures do not add up: never the best score shown.
TEST_F(Panels, ARunWhoseFiguresDoNotAddUpIsNeverTheBest) {
    HistoryEntry impossible = recorded_run(RunType::single, 2147483647, "2026-01-03T03:04:05");
    impossible.time_seconds = 1e-300;
    HistoryEntry negative = recorded_run(RunType::multi, 5000, "2026-01-04T03:04:05");
    negative.time_seconds = -24.0;
    write_history({recorded_run(RunType::single, 700, "2026-01-02T03:04:05"), impossible, negative});
    auto app = make_app();
    const std::string text = draw(*app);
    EXPECT_TRUE(contains(text, "SC: 700")) << text;
    EXPECT_TRUE(contains(text, "MC: ---")) << text;
    EXPECT_TRUE(contains(text, "| 2147483647 |")) << "still listed\n" << text;
    EXPECT_TRUE(contains(text, "2 runs are listed but not counted: the figures do not add up")) << text;
}

// A history beside a program whose folder this user cannot write: listed first, without delete
// buttons, and where new runs go is said.
TEST_F(Panels, RunsOfAReadOnlyHistoryAreListedWithoutDeleteButtons) {
    const std::string beside = (dir_ / "beside.json").string();
    testing::write_text(beside, format_history_text({recorded_run(RunType::multi, 700, "2023-01-01T00:00:00")}));
    write_history({recorded_run(RunType::single, 812, "2026-01-02T03:04:05")});
    auto app = std::make_unique<AppUi>(history_path(), small_run, small_reference_->view(), beside);
    app->ui_font = imgui_.fonts.ui_font;
    app->history.load();
    draw(*app);
    const std::string text = draw(*app);
    EXPECT_TRUE(contains(text, "| 2 | SC | 812 | 147.8s | 2026-01-02 [ X ] |")) << text;
    EXPECT_TRUE(contains(text, "| 1 | MC | 700 | 171.4s | 2023-01-01 |")) << text;
    EXPECT_TRUE(contains(text, "Run 1 is read from " + beside +
                                   " beside the program, and never changed there. New runs are recorded in " +
                                   history_path() + "."))
        << text;
    EXPECT_TRUE(contains(text, "  MC: 700")) << "its runs count as the best like the others:\n" << text;
}

TEST_F(Panels, SystemInfoRowsAreFormatted) {
    auto app = make_app();
    app->system_info.cpu_name = "Test CPU 9000";
    app->system_info.physical_cores = 8;
    app->system_info.logical_threads = 16;
    app->system_info.base_clock_ghz = 3.6;
    app->system_info.l1_cache = "48 KB";
    app->system_info.ram_mb = 32768;
    const std::string text = draw(*app);
    for (const char* part : {"SYSTEM INFO", "Test CPU 9000", "8C / 16T", "3.60 GHz", "48 KB", "32768 MB", "0 MB"}) {
        EXPECT_TRUE(contains(text, part)) << part << " in:\n" << text;
    }
}

TEST_F(Panels, SingleCoreRunIsRecordedAndShownInTheFrameItIsTaken) {
    auto app = make_app();
    const ImVec2 single = find_left_button(*app, "  Single-Core  ");
    imgui_.click(single, [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    EXPECT_TRUE(contains(draw(*app), "RUNNING...")) << "the header shows the run";

    while (app->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string taken = draw(*app);  // the frame that takes the result
    ASSERT_EQ(app->history.entries().size(), 1u);
    const HistoryEntry& e = app->history.entries()[0];
    EXPECT_EQ(e.type, RunType::single);
    EXPECT_EQ(e.threads, 1);
    EXPECT_EQ(e.version, program_version);
    EXPECT_EQ(app->single_score, e.score);
    EXPECT_TRUE(contains(taken, "SC: " + std::to_string(e.score))) << taken;
    EXPECT_TRUE(contains(taken, "  SC: " + std::to_string(e.score))) << "best line, same frame";
    EXPECT_FALSE(contains(taken, "No results yet"));

    HistoryStore on_disk(history_path());
    on_disk.load();
    EXPECT_EQ(on_disk.entries(), app->history.entries());
}

TEST_F(Panels, ThePreviewReceivesTheFinishedTilesAndEndsAsTheWholeImage) {
    auto app = make_app();
    testing::FakePreviewTexture texture;
    app->graphics = &texture;
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    draw_until_idle(*app);

    EXPECT_EQ(texture.width(), 128);
    EXPECT_EQ(texture.pixels, *small_frame_) << "the texture misses tiles of the finished run";
    // The whole frame at least once, for the new texture; otherwise the tiles as they finish, each
    // on its own and once (a whole upload takes those finished before it).
    EXPECT_GE(texture.whole_uploads, 1);
    EXPECT_GT(texture.rect_uploads, 0);
    EXPECT_LE(texture.rect_uploads, 40);
    app->graphics = nullptr;
}

TEST_F(Panels, AWrongImageIsShownInRedNotRecordedAndStopsRunBoth) {
    // The reference differs from what every build renders in one byte of one tile.
    std::vector<std::uint8_t> changed = *small_frame_;
    const std::int32_t tile = 13;  // 8 tiles a row of 16 pixels: row 1, column 5
    changed[4 * (20 * 128 + 5 * 16 + 3)] ^= 1;
    const testing::OwnedReference wrong(small_run, changed);
    write_history({recorded_run(RunType::single, 812, "2026-01-02T03:04:05")});
    auto app = make_app(wrong.view());

    imgui_.click(find_left_button(*app, "  Run Both  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    while (app->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string taken = draw(*app);

    EXPECT_FALSE(app->engine.is_running()) << "Run Both went on to the multi-core run";
    EXPECT_TRUE(app->run_series().done());
    ASSERT_TRUE(app->last_verdict() && app->last_verdict()->wrong_image());
    EXPECT_EQ(app->last_verdict()->image.mismatched_tiles, std::vector<std::int32_t>{tile});
    EXPECT_EQ(app->history.entries().size(), 1u) << "nothing recorded";
    EXPECT_EQ(app->single_score, 812) << "the shown score stays";
    for (const char* part : {"No score: this machine or build computed a wrong image (1 tile differs from the reference).",
                             "Tiles that differ: 13", "The run was not recorded."}) {
        EXPECT_TRUE(contains(taken, part)) << part << " in:\n" << taken;
    }
    EXPECT_TRUE(imgui_.drew_colour("##left", warning_red)) << "the verdict is not red";

    // The next run's start clears it.
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    EXPECT_FALSE(app->last_verdict());
    EXPECT_FALSE(contains(draw(*app), "No score"));
    app->engine.cancel();
    draw_until_idle(*app);
}

TEST_F(Panels, ARunOfAnImageWithoutReferenceIsNeitherScoredNorRecorded) {
    auto app = make_app(standard_reference());  // the tiny image is not the benchmark's
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    while (app->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string taken = draw(*app);
    EXPECT_TRUE(app->history.entries().empty());
    EXPECT_FALSE(fs::exists(history_path()));
    EXPECT_EQ(app->single_score, 0);
    EXPECT_TRUE(contains(taken, "No score: a custom configuration is not a benchmark score.")) << taken;
    EXPECT_FALSE(imgui_.drew_colour("##left", warning_red)) << "only a wrong image is red";
}

TEST_F(Panels, RunBothRecordsSingleThenMulti) {
    auto app = make_app();
    const ImVec2 both = find_left_button(*app, "  Run Both  ");
    imgui_.click(both, [&] { app->draw(); });
    ASSERT_FALSE(app->run_series().done());
    draw_until_idle(*app);
    ASSERT_EQ(app->history.entries().size(), 2u);
    EXPECT_EQ(app->history.entries()[0].type, RunType::single);
    // One worker per processor this process may use, not per processor of the machine. Held to one
    // (taskset -c 0), that is a single-core run as well, and its score is the one shown.
    const std::int32_t workers = usable_processors().count;
    EXPECT_EQ(app->history.entries()[1].threads, workers);
    EXPECT_EQ(app->history.entries()[1].type, run_type_for(workers));
    EXPECT_EQ(app->single_score, app->history.entries()[workers > 1 ? 0 : 1].score);
    EXPECT_EQ(app->multi_score, workers > 1 ? app->history.entries()[1].score : 0);
    EXPECT_TRUE(app->run_series().done());
}

TEST_F(Panels, CancelDuringTheMultiStageKeepsTheSingleEntryOnly) {
    auto app = make_app();
    const ImVec2 cancel = find_cancel_button(*app);
    imgui_.click(find_left_button(*app, "  Run Both  "), [&] { app->draw(); });
    // Let the single stage finish, then draw the frame that starts the multi stage.
    while (app->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    draw(*app);
    ASSERT_EQ(app->run_series().runs_finished(), 1u);
    ASSERT_TRUE(app->engine.is_running());
    imgui_.click(cancel, [&] { app->draw(); });
    draw_until_idle(*app);
    ASSERT_EQ(app->history.entries().size(), 1u);
    EXPECT_EQ(app->history.entries()[0].type, RunType::single);
    EXPECT_TRUE(app->run_series().done());
    EXPECT_EQ(app->multi_score, 0);
}

TEST_F(Panels, ResultThatArrivesBeforeALateCancelIsKept) {
    auto app = make_app();
    const ImVec2 cancel = find_cancel_button(*app);
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    imgui_.move_mouse(cancel);
    imgui_.press(true);
    draw(*app);  // the button is held down while the run is still going
    while (app->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    imgui_.press(false);
    draw(*app);  // released after the run ended: the result is taken, the cancel finds no run
    ASSERT_EQ(app->history.entries().size(), 1u);
    EXPECT_GT(app->single_score, 0);
}

// A change that cannot be saved (here: something that is no file where the lock file goes, which
// fails on every system; a full disk is shown by the store's own tests) is shown as made, and the
// panel says so in red, naming the file and the reason, until a later save takes it to the file.
TEST_F(Panels, AChangeThatCannotBeSavedIsNoticedUntilALaterSaveSucceeds) {
    const HistoryEntry e1 = recorded_run(RunType::single, 100, "2026-01-01T00:00:01");
    const HistoryEntry e2 = recorded_run(RunType::multi, 200, "2026-01-02T00:00:02");
    write_history({e1, e2});
    auto app = make_app();
    fs::remove(history_path() + ".lock");  // the lock file the saves so far left
    fs::create_directory(history_path() + ".lock");
    app->history.remove(0);
    fs::remove(history_path() + ".lock");
    const std::string failed = draw(*app);
    EXPECT_TRUE(contains(failed, "Could not save " + history_path() + ": its lock file " + history_path() +
                                     ".lock is not a regular file. 1 change is not saved yet;"))
        << failed;
    EXPECT_TRUE(imgui_.drew_colour("##right", warning_red));
    EXPECT_FALSE(contains(failed, "2026-01-01")) << "the deleted row is gone from the list";

    const HistoryEntry e3 = recorded_run(RunType::single, 300, "2026-01-03T00:00:03");
    app->history.add(e3);  // the next change saves both
    const std::string saved = draw(*app);
    EXPECT_FALSE(contains(saved, "Could not save")) << saved;
    EXPECT_FALSE(imgui_.drew_colour("##right", warning_red));
    HistoryStore on_disk(history_path());
    on_disk.load();
    EXPECT_EQ(on_disk.entries(), (std::vector<HistoryEntry>{e2, e3}));
}

// An unreadable history is named with the reason at start-up; the first run recorded moves it aside,
// and the panel then says where.
TEST_F(Panels, AnUnreadableHistoryIsNamedAndWhereItWasMovedIsSaid) {
    testing::write_text(history_path(), "{\"runs\": [ typo");
    auto app = make_app();
    const std::string unread = draw(*app);
    EXPECT_TRUE(contains(unread, "Could not read " + history_path() + ": it is not valid JSON")) << unread;
    EXPECT_TRUE(contains(unread, "No results yet"));

    app->history.add(recorded_run(RunType::single, 100, "2026-01-01T00:00:01"));
    const std::string moved = draw(*app);
    ASSERT_FALSE(app->history.set_aside_path().empty());
    EXPECT_TRUE(contains(moved, "it was moved to " + app->history.set_aside_path() + ".")) << moved;
    EXPECT_FALSE(contains(moved, "Could not read"));
    EXPECT_EQ(testing::read_text(app->history.set_aside_path()), "{\"runs\": [ typo");
}

TEST_F(Panels, StartButtonsSayHowLongTheSameRunTookOnThisMachine) {
    using Button = AppUi::StartButton;
    auto app = make_app();
    app->system_info.cpu_name = "Test CPU";
    // Free to use the whole machine, which the tooltip then need not mention (that line is the next
    // test's), whatever holds this test to fewer processors.
    app->processors = UsableProcessors{.count = 4, .machine = 4, .limit = ""};
    // Before the first run, what such a run takes elsewhere.
    EXPECT_EQ(app->start_button_tooltip(Button::single),
              "A single-core run takes about 20 minutes on a 2 GHz server core, less on a faster one. Nothing else "
              "should run meanwhile.");
    EXPECT_EQ(app->start_button_tooltip(Button::multi),
              "A multi-core run takes about 20 minutes on a 2 GHz server core divided by the number of cores. Nothing "
              "else should run meanwhile.");
    EXPECT_EQ(app->start_button_tooltip(Button::both),
              "A single-core run takes about 20 minutes on a 2 GHz server core, less on a faster one; a multi-core "
              "run takes about that divided by the number of cores. Nothing else should run meanwhile.");

    HistoryEntry single = recorded_run(RunType::single, 100, "2026-01-01T00:00:01");
    single.time_seconds = 754.2;
    HistoryEntry multi = single;
    multi.type = RunType::multi;
    multi.threads = 4;
    multi.time_seconds = 65.0;
    HistoryEntry elsewhere = single;  // another machine's faster run says nothing about this one
    elsewhere.cpu = "Other CPU";
    elsewhere.time_seconds = 10.0;
    write_history({single, multi, elsewhere});
    app->history.load();

    EXPECT_EQ(app->start_button_tooltip(Button::single), "Last time on this machine: 12 min 34 s");
    EXPECT_EQ(app->start_button_tooltip(Button::multi), "Last time on this machine: 1 min 05 s");
    EXPECT_EQ(app->start_button_tooltip(Button::both),
              "Last time on this machine: single-core 12 min 34 s, multi-core 1 min 05 s");
}

// Held to fewer processors than the machine has, the window says so on the button and in its tooltip,
// and a multi-core run uses only those.
TEST_F(Panels, MultiCoreUsesTheProcessorsThisProcessMayUse) {
    auto app = make_app();
    app->processors = UsableProcessors{.count = 2, .machine = 8, .limit = "CPU affinity"};
    // The processors first, then, before any run of this machine, what such a run takes.
    EXPECT_EQ(app->start_button_tooltip(AppUi::StartButton::multi),
              "This process may use 2 of the machine's 8 logical processors (CPU affinity): a multi-core run uses 2 "
              "workers.\nA multi-core run takes about 20 minutes on a 2 GHz server core divided by the number of "
              "cores. Nothing else should run meanwhile.");
    EXPECT_EQ(app->start_button_tooltip(AppUi::StartButton::single).find("This process"), std::string::npos)
        << "a single-core run's one worker is not held";
    imgui_.click(find_left_button(*app, "  Multi-Core (2T of 8)  "), [&] { app->draw(); });
    draw_until_idle(*app);
    ASSERT_EQ(app->history.entries().size(), 1u);
    EXPECT_EQ(app->history.entries()[0].threads, 2);
}

// A run started while other programs keep the machine busy is warned of under the buttons, in red,
// as the runner warns of it, until the next run starts.
TEST_F(Panels, ARunStartedOnABusyMachineIsWarnedOfUntilTheNextRun) {
    auto app = make_app();
    double share = 0.8;
    app->others_busy_share = [&] { return std::optional<double>(share); };
    const ImVec2 single = find_left_button(*app, "  Single-Core  ");
    imgui_.click(single, [&] { app->draw(); });
    const std::string warning = "Warning: the machine is already busy (other programs used 80 % of its " +
                                std::to_string(logical_processor_count()) +
                                " logical processors just now): the score will be lower than the machine can do.";
    const std::string running = draw(*app);
    EXPECT_TRUE(contains(running, warning)) << running;
    EXPECT_TRUE(imgui_.drew_colour("##left", warning_red)) << "the warning is not in the warning colour";
    const std::string after = draw_until_idle(*app);
    EXPECT_TRUE(contains(after, warning)) << "the warning went with the run's end\n" << after;

    share = 0.1;
    imgui_.click(single, [&] { app->draw(); });
    EXPECT_FALSE(contains(draw(*app), "Warning:")) << "a run on a quiet machine still warned of the last one's";
    app->engine.cancel();
    draw_until_idle(*app);
}

// A stability test measures other programs' load again when it starts: a busy run's warning does not
// stay through a test on a quiet machine, and a busy machine is said in words for a test.
TEST_F(Panels, AStabilityTestMeasuresOtherProgramsLoadAgainInItsOwnWords) {
    auto app = make_app();
    double share = 0.9;
    app->others_busy_share = [&] { return std::optional<double>(share); };
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    EXPECT_TRUE(contains(draw_until_idle(*app), "the score will be lower")) << "a busy run's warning stays";
    app->stability.settings.tile_order = {0, 1};
    app->stability.test_duration = std::chrono::minutes(1);  // cancelled once looked at
    for (const double test_share : {0.1, 0.9}) {
        share = test_share;
        imgui_.click(find_left_button(*app, "  Stability Test  "), [&] { app->draw(); });
        ASSERT_TRUE(app->stability.running());
        const std::string testing = draw(*app);
        EXPECT_FALSE(contains(testing, "score will be lower")) << testing;
        EXPECT_EQ(contains(testing, "Warning: the machine is already busy (other programs used 90 % of its"),
                  test_share > 0.5)
            << testing;
        EXPECT_EQ(contains(testing, "the test's tile rate will be lower"), test_share > 0.5) << testing;
        imgui_.click(find_left_button(*app, "  Cancel  "), [&] { app->draw(); });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (app->stability.running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            draw(*app);
        }
    }
}

#if PYRELITE_TEST_OTHER_PROCESSES
// The window's own measurement: other processes spinning on every processor over the half-second
// before the click. It is taken on a thread of the window's, so the click's frame does not wait.
TEST_F(Panels, TheWindowMeasuresOtherProgramsLoadBeforeARun) {
    // Other programs are not held to the processors this one may use (taskset -c 0): the spinners
    // leave its affinity for the whole machine, unless a cpuset keeps them from it.
    cpu_set_t machine;
    CPU_ZERO(&machine);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) CPU_SET(cpu, &machine);
    int reachable = 0;
    std::thread probe([&] {  // changes this thread's affinity alone
        cpu_set_t got;
        if (sched_setaffinity(0, sizeof machine, &machine) == 0 && sched_getaffinity(0, sizeof got, &got) == 0) {
            reachable = CPU_COUNT(&got);
        }
    });
    probe.join();
    if (reachable < logical_processor_count()) {
        GTEST_SKIP() << "processes started here may use only " << reachable << " of the machine's "
                     << logical_processor_count() << " processors: they cannot keep it busy";
    }
    auto app = make_app(small_reference_->view(), true);
    std::vector<pid_t> spinners;
    for (std::int32_t i = 0; i < logical_processor_count(); ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            sched_setaffinity(0, sizeof machine, &machine);
            for (;;) std::atomic_signal_fence(std::memory_order_seq_cst);  // spins until killed
        }
        spinners.push_back(pid);
    }
    // A whole window of the measurement while they spin.
    std::this_thread::sleep_for(std::chrono::duration<double>(2.5 * busy_window_seconds));
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    for (const pid_t pid : spinners) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const std::string running = draw(*app);
    EXPECT_TRUE(contains(running, "Warning: the machine is already busy (other programs used ")) << running;
    app->engine.cancel();
    draw_until_idle(*app);
}
#endif

// The shell's question when the window is closed during a run: a modal over the window whose
// "Keep running" withdraws it and whose "Close" confirms the close, with the run going on meanwhile.
TEST_F(Panels, TheQuestionBeforeClosingDuringARunIsAnsweredByItsButtons) {
    // Half a minute of one processor's work: the run outlasts the search for the buttons.
    BenchmarkConfig long_run = small_run;
    long_run.samples *= 32;
    auto app = make_app(small_reference_->view(), false, long_run);
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    const auto find_answer = [&](const char* label) {
        draw(*app);
        ImGuiWindow* question = ImGui::FindWindowByName("##close during a run");
        EXPECT_NE(question, nullptr);
        if (!question) return ImVec2(-1, -1);
        const ImRect area(question->Pos, ImVec2(question->Pos.x + question->Size.x, question->Pos.y + question->Size.y));
        const auto at = imgui_.find_item(question->GetID(label), area, 4, [&] { app->draw(); });
        EXPECT_TRUE(at.has_value()) << "no button " << label;
        return at.value_or(ImVec2(-1, -1));
    };

    // The question is found as the library's window, drawn after the main one.
    const auto question_shown = [&] {
        const ImGuiWindow* question = ImGui::FindWindowByName("##close during a run");
        return question && question->Active && !question->Hidden;
    };
    app->ask_to_close();
    draw(*app);  // opens the question; the next frame shows it
    const std::string asked = draw(*app);
    EXPECT_TRUE(question_shown());
    EXPECT_TRUE(contains(asked, "A run is in progress. Close and discard it?")) << asked;
    imgui_.click(find_answer("Keep running"), [&] { app->draw(); });
    EXPECT_FALSE(app->asking_to_close());
    EXPECT_FALSE(app->close_confirmed());
    EXPECT_TRUE(app->engine.is_running());
    draw(*app);
    EXPECT_FALSE(question_shown());

    app->ask_to_close();
    draw(*app);
    imgui_.click(find_answer("Close"), [&] { app->draw(); });
    EXPECT_TRUE(app->close_confirmed());
    app->engine.cancel();
    draw_until_idle(*app);
}

TEST_F(Panels, TheProgressLineKeepsTheRunsTimeAndSaysWhenItWasCancelled) {
    auto app = make_app();
    find_cancel_button(*app);  // starts a run and cancels it
    const std::string cancelled = draw(*app);
    EXPECT_TRUE(contains(cancelled, "|  Cancelled")) << cancelled;

    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    // During the run (which lasts longer than a frame, as finding the Cancel button relies on), the time
    // left is on the line itself.
    const std::string during = draw(*app);
    EXPECT_TRUE(contains(during, "  |  about ") || contains(during, "  |  estimating the time left")) << during;
    draw_until_idle(*app);
    ASSERT_EQ(app->history.entries().size(), 1u);
    char time[32];
    std::snprintf(time, sizeof time, "|  %.1fs", app->history.entries()[0].time_seconds);
    const std::string after = draw(*app);  // frames after the one that took the result
    EXPECT_TRUE(contains(after, time)) << after;
    EXPECT_FALSE(contains(after, "Cancelled"));
}

#if PYRELITE_HAVE_SD_BUS
TEST_F(Panels, RunBothKeepsTheMachineAwakeThroughBothRunsAndACancelLetsItSleep) {
    if (const std::string missing = testing::missing_bus_tools(); !missing.empty()) GTEST_SKIP() << missing;
    testing::LogindMock logind;
    const auto none = [](const std::vector<testing::Inhibitor>& list) { return list.empty(); };
    const std::vector<testing::Inhibitor> one{testing::pyrelite_inhibitor};
    auto app = make_app();

    imgui_.click(find_left_button(*app, "  Run Both  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    EXPECT_EQ(logind.inhibitors(), one) << "single-core stage";
    while (app->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(logind.inhibitors(), one) << "between the stages, the result not yet taken";
    draw(*app);  // takes the single-core result and starts the multi-core run
    ASSERT_TRUE(app->run_series().runs_finished() == 1 && app->engine.is_running());
    EXPECT_EQ(logind.inhibitors(), one) << "multi-core stage";
    draw_until_idle(*app);
    ASSERT_EQ(app->history.entries().size(), 2u);
    EXPECT_TRUE(logind.wait_for(none, 5).empty()) << "still kept awake after Run Both";

    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    EXPECT_EQ(logind.inhibitors(), one) << "second run";
    app->engine.cancel();
    draw_until_idle(*app);
    draw(*app);  // the window draws on: the first frame after the run lets the machine sleep
    EXPECT_TRUE(logind.wait_for(none, 5).empty()) << "still kept awake after a cancel";
}
#endif

// Where runs are kept awake through the system bus (Linux): without one, the window says so.
#if PYRELITE_TEST_SYSTEM_BUS
TEST_F(Panels, WithoutASystemBusTheProgressBarSaysTheMachineMaySleep) {
    testing::NoSystemBus no_bus;
    auto app = make_app();
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    // The bar spans the centre column under the preview: the mouse goes down its middle until the
    // tooltip shows.
    const ImGuiWindow* centre = imgui_.child_window("##center");
    ASSERT_NE(centre, nullptr);
    const float x = centre->Pos.x + centre->Size.x * 0.5f;
    std::string tooltip;
    for (float y = centre->Pos.y + centre->Size.y * 0.5f; y < centre->Pos.y + centre->Size.y && tooltip.empty(); y += 4) {
        imgui_.move_mouse(ImVec2(x, y));
        const std::string text = draw(*app);
        if (const auto at = text.find("Could not keep the machine awake"); at != std::string::npos) tooltip = text.substr(at);
    }
    app->engine.cancel();
    draw_until_idle(*app);
#if PYRELITE_HAVE_SD_BUS
    const std::string why = "the system bus is not reachable (No such file or directory)";
#else
    const std::string why = "this build has no D-Bus client (it is linked statically)";
#endif
    EXPECT_TRUE(contains(tooltip, "Could not keep the machine awake: " + why + ".\nA run the machine sleeps through is not scored."))
        << "no such tooltip over the progress bar: " << tooltip;
}
#endif

// A deletion is offered back for ten seconds, until the next change: Undo puts the run back where it
// was, in the list and in the file.
TEST_F(Panels, TheLastDeletionCanBeUndoneForTenSeconds) {
    const HistoryEntry e1 = recorded_run(RunType::single, 100, "2026-01-01T00:00:01");
    const HistoryEntry e2 = recorded_run(RunType::multi, 200, "2026-01-02T00:00:02");
    const HistoryEntry e3 = recorded_run(RunType::single, 300, "2026-01-03T00:00:03");
    write_history({e1, e2, e3});
    auto app = make_app();
    ImGuiWindow* right = imgui_.child_window("##right");
    ASSERT_NE(right, nullptr);
    const ImRect area(right->Pos, ImVec2(right->Pos.x + right->Size.x, right->Pos.y + 300));
    const auto delete_row_2 = [&] {
        const ImGuiID id = ImHashStr("X##del1", 0, right->GetID("##history"));
        const auto at = imgui_.find_item(id, area, 5, [&] { app->draw(); });
        ASSERT_TRUE(at.has_value()) << "no delete button for row 2";
        imgui_.click(*at, [&] { app->draw(); });
        ASSERT_EQ(app->history.entries(), (std::vector<HistoryEntry>{e1, e3}));
    };
    const auto on_disk = [&] {
        HistoryStore store(history_path());
        store.load();
        return store.entries();
    };

    delete_row_2();
    EXPECT_TRUE(contains(draw(*app), "Deleted run 2 (MC, 200)."));
    // Each search frame is a sixtieth of a second: a coarse sweep of the top finds the button in time.
    const ImRect top(right->Pos, ImVec2(right->Pos.x + right->Size.x, right->Pos.y + 100));
    const auto undo = imgui_.find_item(right->GetID("Undo##undo"), top, 8, [&] { app->draw(); });
    ASSERT_TRUE(undo.has_value()) << "no Undo button";
    imgui_.click(*undo, [&] { app->draw(); });
    EXPECT_EQ(app->history.entries(), (std::vector<HistoryEntry>{e1, e2, e3}));
    EXPECT_EQ(on_disk(), (std::vector<HistoryEntry>{e1, e2, e3}));
    EXPECT_FALSE(contains(draw(*app), "Deleted run"));

    delete_row_2();
    imgui_.move_mouse(ImVec2(0, 0));
    EXPECT_GT(app->seconds_until_redraw(), 9.0);
    for (int frame = 0; frame < 10 * 60 + 1; ++frame) imgui_.quiet_frame([&] { app->draw(); });  // 60 frames a second
    EXPECT_FALSE(contains(draw(*app), "Deleted run")) << "offered for ten seconds only";
    EXPECT_EQ(app->seconds_until_redraw(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(on_disk(), (std::vector<HistoryEntry>{e1, e3}));
}

TEST(StabilityText, CountsInGroupsOfThousandsAndTimesInMinutesAndSeconds) {
    const std::pair<std::int64_t, const char*> counts[] = {
        {0, "0"}, {999, "999"}, {1000, "1 000"}, {18240, "18 240"}, {1234567, "1 234 567"}};
    for (const auto& [value, text] : counts) EXPECT_EQ(group_thousands(value), text);
    const std::pair<double, const char*> times[] = {{0, "0:00"}, {59.9, "0:59"}, {60, "1:00"}, {761.5, "12:41"}, {3600, "60:00"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(minutes_and_seconds(seconds), text);
}

// The stability test through its button, on the quick sky tiles of the top row for a few seconds: each
// state the window shows, from idle through running to the verdict, none of them a score or a record.
TEST_F(Panels, TheStabilityTestRunsFromItsButtonToAVerdictAndIsNeverRecorded) {
    using State = StabilityTest::State;
    struct Case {
        const char* name;
        std::int32_t corrupt_tile;  // the stress loop's fault injection: this tile always differs
        bool cancel;
        bool sensors;  // the machine tells its clock and temperature
        State end;
    };
    const Case cases[] = {
        {"passed", -1, false, true, State::passed},
        {"failed", 1, false, false, State::failed},
        {"cancelled", -1, true, false, State::cancelled},
    };
    const std::string fail_end = " \u2014 this machine computes wrong results under load";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto app = make_app();
        testing::FakePreviewTexture texture;
        app->graphics = &texture;
        app->stability.settings.tile_order = {0, 1};
        app->stability.settings.corrupt_tile = c.corrupt_tile;
        // A cancelled test runs as chosen, for half an hour; the others for seconds.
        if (!c.cancel) app->stability.test_duration = std::chrono::seconds(2);
        app->stability.read_sensors = [&] {
            CpuSensors s;
            if (c.sensors) {
                s.average_clock_mhz = 2600;
                s.hottest_celsius = 71;
            }
            return s;
        };

        const ImVec2 single = find_left_button(*app, "  Single-Core  ");  // found while it can be hovered
        const std::string idle = draw(*app);
        EXPECT_EQ(app->stability.state(), State::idle);
        EXPECT_TRUE(contains(idle, "Stability Test")) << idle;
        EXPECT_FALSE(contains(idle, "elapsed")) << idle;
        if (c.cancel) imgui_.click(find_left_button(*app, "30 min##stability"), [&] { app->draw(); });
        imgui_.click(find_left_button(*app, "  Stability Test  "), [&] { app->draw(); });
        ASSERT_EQ(app->stability.state(), State::running);

        const std::string running = draw(*app);
        EXPECT_TRUE(contains(running, "STABILITY TEST...")) << running;
        EXPECT_TRUE(contains(running, " elapsed  |  ")) << running;
        EXPECT_TRUE(contains(running, " tiles checked  |  ")) << running;
        EXPECT_TRUE(contains(running, c.cancel ? "29:5" : " left  |  ")) << running;
        if (c.cancel) {
            EXPECT_EQ(app->stability.duration_seconds(), 30 * 60);
        }
        // Meanwhile the benchmark's buttons do nothing.
        imgui_.click(single, [&] { app->draw(); });
        EXPECT_FALSE(app->engine.is_running()) << "a run started during the stability test";

        if (c.cancel) {
            while (app->stability.tiles_checked() == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                draw(*app);
            }
            imgui_.click(find_left_button(*app, "  Cancel  "), [&] { app->draw(); });
        }
        for (int i = 0; i < 3000 && app->stability.running(); ++i) {
            draw(*app);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const std::string ended = draw(*app);
        ASSERT_EQ(app->stability.state(), c.end) << ended;
        EXPECT_FALSE(app->work_in_progress());
        const std::string tiles = group_thousands(app->stability.tiles_checked());
        switch (c.end) {
            case State::passed:
                EXPECT_TRUE(contains(ended, "PASS: " + tiles + " tiles, every one matched the reference bit for bit"))
                    << ended;
                EXPECT_TRUE(imgui_.drew_colour("##center", ImVec4(0.35f, 0.85f, 0.45f, 1.0f))) << "the pass is not green";
                EXPECT_FALSE(imgui_.drew_colour("##center", warning_red));
                break;
            case State::failed: {
                const TileMismatch& first = app->stability.mismatches().at(0);
                EXPECT_EQ(first.tile, 1);
                EXPECT_TRUE(contains(ended, "FAIL: tile 1 differed on " + mismatch_processor_text(first) + " at 0:0" +
                                                std::to_string(static_cast<int>(first.seconds)) + fail_end))
                    << ended;
                EXPECT_TRUE(imgui_.drew_colour("##center", warning_red)) << "the wrong tile is not in red";
                break;
            }
            case State::cancelled:
                EXPECT_TRUE(contains(ended, "|  Cancelled")) << ended;
                EXPECT_TRUE(contains(ended, "Cancelled after " + tiles + " tiles, none wrong so far.")) << ended;
                EXPECT_FALSE(contains(ended, "PASS")) << "a test cut short passed";
                break;
            default: break;
        }
        if (!c.cancel) {
            EXPECT_GE(app->stability.minutes().size(), 9u) << "a point of the chart each tenth of the test";
            EXPECT_EQ(contains(ended, "2600 MHz  71 \u00b0C"), c.sensors) << "clock and temperature where told, never zero\n"
                                                                           << ended;
            EXPECT_FALSE(contains(ended, " 0 MHz")) << ended;
        }
        EXPECT_TRUE(app->history.entries().empty()) << "a stability test was recorded";
        EXPECT_FALSE(fs::exists(history_path()));
        EXPECT_EQ(app->single_score, 0);
        EXPECT_EQ(app->multi_score, 0);
        EXPECT_EQ(texture.width(), 1920) << "the preview shows the standard image's tiles";
        app->graphics = nullptr;
    }
}

// While a run is in progress the stability test cannot start, and a run afterwards shows its own
// progress again.
TEST_F(Panels, TheStabilityTestWaitsForARunToEnd) {
    auto app = make_app();
    const ImVec2 stability = find_left_button(*app, "  Stability Test  ");
    imgui_.click(find_left_button(*app, "  Single-Core  "), [&] { app->draw(); });
    ASSERT_TRUE(app->engine.is_running());
    imgui_.click(stability, [&] { app->draw(); });
    EXPECT_EQ(app->stability.state(), StabilityTest::State::idle) << "started during a run";
    const std::string running = draw(*app);
    EXPECT_TRUE(contains(running, " tiles  |  ")) << "the run's own progress line:\n" << running;
    draw_until_idle(*app);
    ASSERT_EQ(app->history.entries().size(), 1u);
}

TEST_F(Panels, DeletingRowTwoOfThreeRemovesThatEntryFromTheFile) {
    const HistoryEntry e1 = recorded_run(RunType::single, 100, "2026-01-01T00:00:01");
    const HistoryEntry e2 = recorded_run(RunType::multi, 200, "2026-01-02T00:00:02");
    const HistoryEntry e3 = recorded_run(RunType::single, 300, "2026-01-03T00:00:03");
    write_history({e1, e2, e3});
    auto app = make_app();
    const std::string text = draw(*app);
    // Newest first: row 3 before row 2 before row 1.
    const auto row3 = text.find("2026-01-03"), row2 = text.find("2026-01-02"), row1 = text.find("2026-01-01");
    ASSERT_NE(row1, std::string::npos) << text;
    EXPECT_LT(row3, row2);
    EXPECT_LT(row2, row1);

    ImGuiWindow* right = imgui_.child_window("##right");
    ASSERT_NE(right, nullptr);
    const ImGuiID table_id = right->GetID("##history");
    const ImGuiID delete_row_2 = ImHashStr("X##del1", 0, table_id);
    const auto at = imgui_.find_item(delete_row_2, ImRect(right->Pos, ImVec2(right->Pos.x + right->Size.x, right->Pos.y + 300)),
                                     5, [&] { app->draw(); });
    ASSERT_TRUE(at.has_value()) << "no delete button for row 2";
    imgui_.click(*at, [&] { app->draw(); });

    EXPECT_EQ(app->history.entries(), (std::vector<HistoryEntry>{e1, e3}));
    HistoryStore on_disk(history_path());
    on_disk.load();
    EXPECT_EQ(on_disk.entries(), (std::vector<HistoryEntry>{e1, e3}));
}

}  // namespace
}  // namespace pyrelite

namespace pyrelite {
namespace {

TEST_F(Panels, ALongHistoryDrawsOnlyTheRowsInViewAndScrollsToTheOldest) {
    // Enough rows that drawing them all would pass the 65536 vertices a window may hold.
    // Run numbers of five digits, which a column of fixed width cut short.
    std::vector<HistoryEntry> runs(10000, recorded_run(RunType::multi, 500, "2026-01-01T00:00:00"));
    testing::write_text(history_path(), format_history_text(runs));
    auto app = std::make_unique<AppUi>(history_path(), small_run, small_reference_->view());
    app->ui_font = imgui_.fonts.ui_font;
    app->history.load();
    ASSERT_EQ(app->history.entries().size(), 10000u);
    const auto body = [&] { app->draw(); };
    for (int i = 0; i < 2; ++i) EXPECT_LT(imgui_.quiet_frame(body), 20000);

    // The delete buttons in view tell which rows are drawn: the newest at the top, the oldest at the
    // end once the list is scrolled down.
    ImGuiWindow* right = imgui_.child_window("##right");
    ASSERT_NE(right, nullptr);
    const ImGuiID table_id = right->GetID("##history");
    const ImRect table(right->Pos, ImVec2(right->Pos.x + right->Size.x, right->Pos.y + 300));
    EXPECT_TRUE(imgui_.find_item(ImHashStr("X##del9999", 0, table_id), table, 5, body)) << "no newest row";
    const ImGuiTable* drawn = ImGui::TableFindByID(table_id);
    ASSERT_NE(drawn, nullptr);
    EXPECT_GE(drawn->Columns[0].WidthGiven, ImGui::CalcTextSize("10000").x) << "the number column cuts 10000";
    imgui_.scroll(ImVec2(right->Pos.x + right->Size.x * 0.5f, right->Pos.y + 120), -1e6f, body);
    EXPECT_LT(imgui_.quiet_frame(body), 20000);
    EXPECT_TRUE(imgui_.find_item(ImHashStr("X##del0", 0, table_id), table, 5, body)) << "no oldest row";
}

}  // namespace
}  // namespace pyrelite
