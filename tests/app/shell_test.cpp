// The shell driven through a window that draws nothing: start-up order, what the application object
// holds when the first frame begins, the frame loop, and shutdown order.
#include "app/shell.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "app/frame_pacing.h"
#include "history/history_json.h"
#include "history/history_store.h"
#include "pyrelite_version.h"
#include "support/file_size_limit.h"
#include "support/recorded_runs.h"
#include "support/scratch_directory.h"
#include "support/fake_preview_texture.h"
#include "support/reference_image.h"

namespace pyrelite {
namespace {

namespace fs = std::filesystem;
using testing::recorded_run;

// What the window saw, in order, with the library's state at the moments that tell the order apart.
struct WindowLog {
    std::vector<std::string> steps;
    bool context_when_shown = true;
    bool keyboard_navigation_at_backends = false;
    float padding_at_backends = 0;  // the theme's window padding when the back ends were set up
    int fonts_at_backends = -1;
    float padding_at_first_frame = 0;
    int fonts_at_first_frame = -1;
    float padding_at_font_change = 0;
    bool context_at_backend_shutdown = false;
    bool context_at_graphics_release = true;
    int frames_with_drawing = 0;
    bool destroyed = false;
};

class FakeWindow final : public PlatformWindow {
public:
    FakeWindow(WindowLog& log, float scale, int frames_before_close)
        : log_(log), scale_(scale), frames_before_close_(frames_before_close) {}
    ~FakeWindow() override {
        log_.steps.push_back("destroy window");
        log_.destroyed = true;
    }

    float content_scale() const override { return scale_; }
    bool take_scale_change() override {
        const bool changed = scale_changes_at_frame >= 0 && frames_ == scale_changes_at_frame;
        if (changed) {
            scale_ = new_scale;
            scale_changes_at_frame = -1;
        }
        return changed;
    }
    void fit_to_scale(float scale) override { log_.steps.push_back("fit to scale " + std::to_string(scale)); }
    void fonts_changed() override {
        log_.steps.push_back("fonts changed");
        log_.padding_at_font_change = ImGui::GetStyle().WindowPadding.x;
    }
    void show() override {
        log_.steps.push_back("show");
        log_.context_when_shown = ImGui::GetCurrentContext() != nullptr;
    }
    void init_backends() override {
        log_.steps.push_back("init back ends");
        log_.keyboard_navigation_at_backends = (ImGui::GetIO().ConfigFlags & ImGuiConfigFlags_NavEnableKeyboard) != 0;
        log_.padding_at_backends = ImGui::GetStyle().WindowPadding.x;
        log_.fonts_at_backends = ImGui::GetIO().Fonts->Fonts.Size;
        // A platform back end maps the keys; keyboard navigation needs at least Space.
        ImGui::GetIO().KeyMap[ImGuiKey_Space] = ' ';
    }
    void shutdown_backends() override {
        log_.steps.push_back("shut down back ends");
        log_.context_at_backend_shutdown = ImGui::GetCurrentContext() != nullptr;
    }
    void poll_events() override {}
    // A wait without a time limit ends with the user closing the window: nothing else would end it.
    void wait_events(double seconds) override {
        if (std::isinf(seconds)) {
            log_.steps.push_back("wait for an event");
            closed_ = true;
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
    bool take_input_seen() override { return std::exchange(input_seen, false); }
    bool close_requested() const override { return closed_ || (frames_ >= frames_before_close_ && !kept_open_); }
    void keep_open() override {
        log_.steps.push_back("keep open");
        kept_open_ = true;
        closed_ = false;
    }
    // The user closes the window again.
    void request_close() { closed_ = true; }
    void apply_pending_resize() override { log_.steps.push_back("resize"); }
    void begin_frame() override {
        log_.steps.push_back("begin frame");
        ImGuiIO& io = ImGui::GetIO();
        if (frames_ == 0) {
            log_.padding_at_first_frame = ImGui::GetStyle().WindowPadding.x;
            log_.fonts_at_first_frame = io.Fonts->Fonts.Size;
        }
        // What the platform and renderer back ends would do: display size, time step, font atlas.
        io.DisplaySize = ImVec2(1600, 900);
        io.DeltaTime = 1.0f / 60.0f;
        unsigned char* pixels = nullptr;
        int width = 0, height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        if (on_frame) on_frame(frames_);
    }
    void render(ImDrawData* draw_data) override {
        log_.steps.push_back("render");
        if (fail_in_render) throw std::runtime_error("the graphics device was lost");
        if (draw_data && draw_data->Valid && draw_data->TotalVtxCount > 0) ++log_.frames_with_drawing;
    }
    void present() override {
        log_.steps.push_back("present");
        ++frames_;
    }
    PreviewTexture& preview_texture() override { return preview_; }
    void release_graphics() override {
        log_.steps.push_back("release graphics");
        log_.context_at_graphics_release = ImGui::GetCurrentContext() != nullptr;
    }

    testing::FakePreviewTexture preview_;
    bool fail_in_render = false;
    int scale_changes_at_frame = -1;  // the frame before which the window reports a new scale
    // The user's doings before frame N begins, as input events, which set `input_seen` so that
    // frames follow as after input.
    std::function<void(int frame)> on_frame;
    bool input_seen = false;
    float new_scale = 1.0f;

private:
    WindowLog& log_;
    float scale_;
    int frames_before_close_;
    int frames_ = 0;
    bool closed_ = false;
    bool kept_open_ = false;
};

class ShellTest : public ::testing::Test {
protected:
    ShellSetup setup(float scale, int frames_before_close) {
        ShellSetup s;
        s.window = WantedWindow{"Pyrelite v1.2 - CPU Benchmark", "PyreliteWindowClass", 1600, 900};
        s.open_window = [this, scale, frames_before_close](const WantedWindow& wanted) {
            opened_window_ = wanted;
            auto window = std::make_unique<FakeWindow>(log_, scale, frames_before_close);
            fake_ = window.get();
            return OpenedWindow{std::move(window), {}};
        };
        s.find_fonts = [] { return FontFiles{}; };  // the built-in font: no font files needed
        s.history_path = history_path();
        // Long enough on one worker that a close right after the start always finds it running.
        s.run_config = BenchmarkConfig{16, 8, 16, 1, 256, 256};
        return s;
    }

    std::string history_path() const { return (dir_ / "history.json").string(); }

    // The steps of the log without the repeated per-frame ones after the first frame.
    std::vector<std::string> steps_with_first_frame_only() const {
        std::vector<std::string> steps;
        bool seen_present = false;
        for (const std::string& step : log_.steps) {
            const bool per_frame = step == "resize" || step == "begin frame" || step == "render" || step == "present";
            if (per_frame && seen_present) continue;
            steps.push_back(step);
            if (step == "present") seen_present = true;
        }
        return steps;
    }

    testing::ScratchDirectory scratch_;
    const fs::path dir_{scratch_.path()};
    WindowLog log_;
    FakeWindow* fake_ = nullptr;
    WantedWindow opened_window_;
};

TEST_F(ShellTest, StartUpFillsTheApplicationObjectBeforeTheFirstFrame) {
    {
        HistoryStore history(history_path());
        history.add(recorded_run(RunType::single, 900));
        history.add(recorded_run(RunType::single, 1200));
        history.add(recorded_run(RunType::multi, 5000));
        history.add(recorded_run(RunType::single, 1000));
    }
    std::string error;
    Session session = start_shell(setup(1.5f, 1), error);
    ASSERT_TRUE(session.window && session.ui) << error;
    AppUi& ui = *session.ui;

    EXPECT_EQ(opened_window_.title, "Pyrelite v1.2 - CPU Benchmark");
    EXPECT_EQ(opened_window_.class_name, "PyreliteWindowClass");
    EXPECT_EQ(opened_window_.width, 1600);
    EXPECT_EQ(opened_window_.height, 900);

    // The shown scores are the best of the history, not its latest.
    EXPECT_EQ(ui.history.entries().size(), 4u);
    EXPECT_EQ(ui.single_score, 1200);
    EXPECT_EQ(ui.multi_score, 5000);
    EXPECT_FLOAT_EQ(ui.scale, 1.5f);
    EXPECT_TRUE(ui.ui_font && ui.mono_font && ui.score_font && ui.title_font);
    EXPECT_EQ(ui.graphics, &fake_->preview_);
    EXPECT_GT(ui.system_info.logical_threads, 0) << "the system probe did not run";

    // Shown before the library exists; the theme is in place, unscaled and without fonts, when the
    // back ends are set up; fonts and the scaled style are there when the first frame begins.
    run_frame_loop(session);
    EXPECT_FALSE(log_.context_when_shown);
    EXPECT_TRUE(log_.keyboard_navigation_at_backends);
    EXPECT_FLOAT_EQ(log_.padding_at_backends, 12.0f);
    EXPECT_EQ(log_.fonts_at_backends, 0);
    EXPECT_FLOAT_EQ(log_.padding_at_first_frame, 18.0f);
    EXPECT_EQ(log_.fonts_at_first_frame, 2);  // the built-in font twice: interface and monospaced

    shut_down(session);
}

TEST_F(ShellTest, WithoutHistoryBothShownScoresStartAtZero) {
    std::string error;
    Session session = start_shell(setup(1.0f, 1), error);
    ASSERT_TRUE(session.ui) << error;
    EXPECT_EQ(session.ui->single_score, 0);
    EXPECT_EQ(session.ui->multi_score, 0);
    EXPECT_TRUE(session.ui->history.entries().empty());
    EXPECT_FALSE(fs::exists(history_path())) << "loading must not create the file";
    shut_down(session);
}

TEST_F(ShellTest, EachFrameAppliesTheResizeThenDrawsRendersAndPresentsUntilTheWindowIsClosed) {
    std::string error;
    Session session = start_shell(setup(1.0f, 3), error);
    ASSERT_TRUE(session.ui) << error;
    run_frame_loop(session);
    shut_down(session);

    const std::vector<std::string> expected{
        "show", "init back ends",
        "resize", "begin frame", "render", "present",
        "resize", "begin frame", "render", "present",
        "resize", "begin frame", "render", "present",
        // The close is seen before a fourth frame begins.
        "shut down back ends", "release graphics", "destroy window"};
    EXPECT_EQ(log_.steps, expected);
    EXPECT_EQ(log_.frames_with_drawing, 3) << "AppUi::draw() left nothing to render";
}

TEST_F(ShellTest, AnIdleWindowDrawsTheFramesThatSettleItAndThenWaitsForEvents) {
    std::string error;
    Session session = start_shell(setup(1.0f, 100), error);
    ASSERT_TRUE(session.ui) << error;
    run_frame_loop(session);
    shut_down(session);
    EXPECT_EQ(std::count(log_.steps.begin(), log_.steps.end(), "present"), settle_frames);
    EXPECT_EQ(std::count(log_.steps.begin(), log_.steps.end(), "wait for an event"), 1);
}

TEST_F(ShellTest, AChangeOfScaleRebuildsTheFontsRescalesTheThemeAndRefitsTheWindow) {
    std::string error;
    Session session = start_shell(setup(1.0f, 3), error);
    ASSERT_TRUE(session.ui) << error;
    fake_->scale_changes_at_frame = 1;
    fake_->new_scale = 2.0f;
    run_frame_loop(session);
    EXPECT_FLOAT_EQ(session.ui->scale, 2.0f);
    // From the theme's 12 pixels, not from the 12 already scaled at 1.0 and not twice.
    EXPECT_FLOAT_EQ(log_.padding_at_font_change, 24.0f);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 2) << "the old fonts are gone";
    EXPECT_EQ(steps_with_first_frame_only(),
              (std::vector<std::string>{"show", "init back ends", "resize", "begin frame", "render", "present",
                                        "fonts changed", "fit to scale 2.000000"}));
    shut_down(session);
}

// The question over the window while a run goes on, once it shows; null before.
ImGuiWindow* close_question() {
    ImGuiWindow* window = ImGui::FindWindowByName("##close during a run");
    return window && window->Active && !window->Hidden ? window : nullptr;
}

// A click on the question's "Close", the first of its buttons, at the bottom left: the mouse goes
// there before one frame, is pressed before the next, and released before the one after.
class ClickOnClose {
public:
    explicit ClickOnClose(FakeWindow*& window) : window_(window) {}
    void operator()(int) {
        ImGuiIO& io = ImGui::GetIO();
        if (step_ > 0 || close_question()) window_->input_seen = step_ < 3;
        switch (step_) {
            case 0:
                if (const ImGuiWindow* question = close_question()) {
                    const ImGuiStyle& style = ImGui::GetStyle();
                    io.MousePos = ImVec2(question->Pos.x + style.WindowPadding.x + 8,
                                         question->Pos.y + question->Size.y - style.WindowPadding.y - 4);
                    ++step_;
                }
                return;
            case 1: io.MouseDown[0] = true; ++step_; return;
            case 2: io.MouseDown[0] = false; ++step_; return;
            default: return;
        }
    }

private:
    FakeWindow*& window_;
    int step_ = 0;
};

TEST_F(ShellTest, ClosingDuringARunAsksFirstAndCloseCancelsItTearsDownInOrderAndRecordsNothing) {
    std::string error;
    Session session = start_shell(setup(1.0f, 1), error);
    ASSERT_TRUE(session.ui) << error;
    session.ui->start_benchmark(1);
    ASSERT_TRUE(session.ui->engine.is_running());
    EXPECT_EQ(fake_->preview_.width(), 256) << "a run start replaces the preview texture at the run's size";
    bool asked = false;
    ClickOnClose click(fake_);
    fake_->on_frame = [&](int frame) {
        asked = asked || close_question();
        click(frame);
    };

    run_frame_loop(session);
    EXPECT_TRUE(asked) << "the window closed without asking";
    EXPECT_TRUE(session.ui->close_confirmed());
    EXPECT_TRUE(session.ui->engine.is_running()) << "the run goes on until the shutdown cancels it";
    shut_down(session);  // returns once the tile in progress is finished

    const std::vector<std::string> steps = steps_with_first_frame_only();
    const std::vector<std::string> expected_start{"show", "init back ends", "resize", "begin frame", "render", "present",
                                                  "keep open"};
    ASSERT_GE(steps.size(), expected_start.size());
    EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + 7), expected_start);
    EXPECT_EQ(std::vector<std::string>(log_.steps.end() - 3, log_.steps.end()),
              (std::vector<std::string>{"shut down back ends", "release graphics", "destroy window"}));
    // The library is torn down after the back ends and before the graphics objects go.
    EXPECT_TRUE(log_.context_at_backend_shutdown);
    EXPECT_FALSE(log_.context_at_graphics_release);
    EXPECT_TRUE(log_.destroyed);
    EXPECT_FALSE(session.window);
    EXPECT_FALSE(session.ui);

    // A cancelled run leaves no result behind.
    HistoryStore history(history_path());
    history.load();
    EXPECT_TRUE(history.entries().empty());
}

// The stability test is work in progress as a run is: the frame loop paces it, and closing the window
// asks first; the shutdown stops it.
TEST_F(ShellTest, ClosingDuringTheStabilityTestAsksFirst) {
    std::string error;
    Session session = start_shell(setup(1.0f, 1), error);
    ASSERT_TRUE(session.ui) << error;
    session.ui->stability.settings.tile_order = {0};  // a sky tile, the quickest
    session.ui->stability.start(10, 1);
    ASSERT_TRUE(session.ui->work_in_progress());
    bool asked = false;
    ClickOnClose click(fake_);
    fake_->on_frame = [&](int frame) {
        asked = asked || close_question();
        click(frame);
    };
    run_frame_loop(session);
    EXPECT_TRUE(asked) << "the window closed without asking";
    EXPECT_TRUE(session.ui->stability.running()) << "the test goes on until the shutdown stops it";
    shut_down(session);  // returns once the tile in progress is checked
    EXPECT_FALSE(session.ui);
}

// Frames during a run may be two seconds apart (here every frame claims to cost ten seconds of
// processor time, so the pacer spaces them as far as it goes once the first few frames have settled
// the window); the utilisation graph still gets a value every half second.
TEST_F(ShellTest, TheUtilisationGraphIsSampledTwiceASecondBetweenSlowFrames) {
    ShellSetup s = setup(1.0f, settle_frames + 3);
    s.run_config = BenchmarkConfig{.samples = 256, .max_depth = 8, .tile_size = 16, .threads = 1, .width = 256, .height = 256};
    std::string error;
    Session session = start_shell(s, error);
    ASSERT_TRUE(session.ui) << error;
    session.ui->start_benchmark(1);
    ClickOnClose click(fake_);  // the close during the run is confirmed
    fake_->on_frame = [&](int frame) { click(frame); };
    double claimed_cpu = 0;
    const auto begin = std::chrono::steady_clock::now();
    run_frame_loop(session, [&] { return claimed_cpu += 10.0; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_TRUE(session.ui->engine.is_running()) << "the run must outlast the two frames";
    EXPECT_GE(seconds, 4.0) << "the frames came faster than the slowest pace";
    // Primed at the first frame, then a value every half second until the close after the last.
    EXPECT_GE(session.ui->cpu_monitor.sample_count(), static_cast<int>(2 * seconds) - 1);
    shut_down(session);
}

// Held to one processor of a large machine, the window paces its frames by that one: frames of 50 ms
// of processor time each come at the slowest pace, every 2 seconds, not ten a second, which the
// machine's 64 processors would allow and which would take half of the run's only processor.
TEST_F(ShellTest, DuringARunFramesArePacedByTheProcessorsThisProcessMayUse) {
    ShellSetup s = setup(1.0f, settle_frames + 3);
    s.run_config =
        BenchmarkConfig{.samples = 256, .max_depth = 8, .tile_size = 16, .threads = 1, .width = 256, .height = 256};
    std::string error;
    Session session = start_shell(s, error);
    ASSERT_TRUE(session.ui) << error;
    session.ui->processors = UsableProcessors{.count = 1, .machine = 64, .limit = "CPU affinity"};
    session.ui->start_benchmark(1);
    ClickOnClose click(fake_);  // the close during the run is confirmed
    fake_->on_frame = [&](int frame) { click(frame); };
    double claimed_cpu = 0;
    const auto begin = std::chrono::steady_clock::now();
    run_frame_loop(session, [&] { return claimed_cpu += 0.05; });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_TRUE(session.ui->engine.is_running()) << "the run must outlast the frames";
    EXPECT_GE(seconds, 4.0) << "the frames were paced by the machine's processors";
    shut_down(session);
}

// Escape keeps the run; a run that ends while the question shows takes the question with it; a close
// with no run in progress closes at once.
TEST_F(ShellTest, TheQuestionGoesWithEscapeOrTheRunsEndAndAnIdleWindowClosesAtOnce) {
    std::string error;
    Session session = start_shell(setup(1.0f, 1), error);
    ASSERT_TRUE(session.ui) << error;
    AppUi& ui = *session.ui;
    ui.start_benchmark(1);
    enum { escape_down, escape_up, close_again, run_ends, close_when_idle, done } stage = escape_down;
    std::vector<std::string> seen;
    fake_->on_frame = [&](int) {
        ImGuiIO& io = ImGui::GetIO();
        const bool shown = close_question() != nullptr;
        fake_->input_seen = stage != done;
        switch (stage) {
            case escape_down:
                if (shown) {
                    seen.push_back("asked");
                    io.KeyMap[ImGuiKey_Escape] = 27;  // as a platform back end maps it
                    io.KeysDown[27] = true;
                    stage = escape_up;
                }
                break;
            case escape_up:
                io.KeysDown[27] = false;
                stage = close_again;
                break;
            case close_again:
                if (!ui.asking_to_close()) {
                    seen.push_back(ui.engine.is_running() ? "kept running" : "the run ended");
                    fake_->request_close();
                    stage = run_ends;
                }
                break;
            case run_ends:
                if (shown) {
                    seen.push_back("asked again");
                    ui.engine.cancel();  // the run ends while the question shows
                    while (ui.engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    stage = close_when_idle;
                }
                break;
            case close_when_idle:
                if (!ui.asking_to_close()) {
                    seen.push_back("question gone");
                    fake_->request_close();
                    stage = done;
                }
                break;
            case done: break;
        }
    };
    run_frame_loop(session);
    EXPECT_EQ(seen, (std::vector<std::string>{"asked", "kept running", "asked again", "question gone"}));
    EXPECT_FALSE(ui.close_confirmed());
    EXPECT_EQ(std::count(log_.steps.begin(), log_.steps.end(), "keep open"), 2) << "the idle close was kept open";
    shut_down(session);
}

TEST_F(ShellTest, ARunThatFinishedAfterTheLastFrameIsStillRecorded) {
    // The close arrives before any frame could take the result.
    const BenchmarkConfig tiny{.samples = 1, .max_depth = 2, .tile_size = 16, .threads = 1, .width = 32, .height = 16};
    const testing::OwnedReference reference(tiny, testing::render_frame(tiny));
    ShellSetup s = setup(1.0f, 0);
    s.run_config = tiny;
    s.reference = reference.view();
    std::string error;
    Session session = start_shell(s, error);
    ASSERT_TRUE(session.ui) << error;
    session.ui->start_benchmark(1);
    while (session.ui->engine.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    run_frame_loop(session);
    EXPECT_EQ(log_.frames_with_drawing, 0);
    EXPECT_FALSE(session.ui->engine.has_result());
    ASSERT_EQ(session.ui->history.entries().size(), 1u);
    EXPECT_EQ(session.ui->history.entries()[0].type, RunType::single);
    EXPECT_EQ(session.ui->single_score, session.ui->history.entries()[0].score);
    shut_down(session);

    HistoryStore saved(history_path());
    saved.load();
    EXPECT_EQ(saved.entries().size(), 1u);
}

TEST_F(ShellTest, AFailureInTheFrameLoopIsReportedAfterAnOrderlyShutdown) {
    ShellSetup failing = setup(1.0f, 5);
    auto open_fake = failing.open_window;
    failing.open_window = [this, open_fake](const WantedWindow& wanted) {
        OpenedWindow opened = open_fake(wanted);
        fake_->fail_in_render = true;
        return opened;
    };
    std::ostringstream errors;
    EXPECT_EQ(run_shell(failing, errors), 1);
    EXPECT_EQ(errors.str(), "pyrelite: the graphics device was lost\n");
    EXPECT_EQ(steps_with_first_frame_only(),
              (std::vector<std::string>{"show", "init back ends", "resize", "begin frame", "render",
                                        "shut down back ends", "release graphics", "destroy window"}));
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
}

// Closing the window with changes that could not be saved (a full disk): one more try, then every
// run that is still not saved is printed as a line that a history file can take back.
TEST(HistoryAtExit, WhatCannotBeSavedIsSaidWithEachRunAsAJsonLine) {
    testing::ScratchDirectory dir;
    HistoryStore history(dir.file("history.json"));
    history.add(recorded_run(RunType::single, 812));
    const HistoryEntry unsaved = recorded_run(RunType::multi, 905);
    std::ostringstream errors;
    {
        const testing::FileSizeLimit disk_full(16);
        history.add(unsaved);
        history.remove(0);
        ASSERT_TRUE(history.save_failed());
        EXPECT_FALSE(save_history_before_exit(history, errors));
    }
    std::istringstream said(errors.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(said, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 4u) << errors.str();
    EXPECT_EQ(lines[0], "pyrelite: could not save the history to " + history.path() + ": File too large");
    EXPECT_EQ(lines[1], "pyrelite: 1 run is not recorded; each line below is one, as the \"runs\" of history.json hold it:");
    HistoryEntry recovered;
    EXPECT_TRUE(read_history_run(nlohmann::json::parse(lines[2]), recovered)) << lines[2];
    EXPECT_EQ(recovered, unsaved);
    EXPECT_EQ(lines[3], "pyrelite: 1 deletion was not saved; the file still holds that run");

    // With room on the disk again the last try succeeds, silently.
    std::ostringstream quiet;
    EXPECT_TRUE(save_history_before_exit(history, quiet));
    EXPECT_EQ(quiet.str(), "");
    HistoryStore reader(history.path());
    reader.load();
    EXPECT_EQ(reader.entries(), std::vector<HistoryEntry>{unsaved});
}

TEST(ShellWithoutWindow, SaysWhyOnOneLineAndExitsWithStatusOneWithoutSettingUpAnything) {
    ShellSetup setup;
    setup.open_window = [](const WantedWindow&) { return OpenedWindow{nullptr, "no display: X11: Failed to open display"}; };
    bool fonts_looked_up = false;
    setup.find_fonts = [&] {
        fonts_looked_up = true;
        return FontFiles{};
    };
    setup.history_path = "/nonexistent/history.json";
    setup.run_config = BenchmarkConfig{1, 1, 1, 1, 1, 1};

    std::ostringstream errors;
    // A status of its own: scripts/run.sh falls back to the headless runner on it, and on nothing else.
    EXPECT_EQ(run_shell(setup, errors), window_unavailable_status);
    EXPECT_EQ(errors.str(), "pyrelite: no display: X11: Failed to open display\n");
    EXPECT_EQ(ImGui::GetCurrentContext(), nullptr);
    EXPECT_FALSE(fonts_looked_up);
}

}  // namespace
}  // namespace pyrelite
