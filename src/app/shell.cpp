#include "app/shell.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <ostream>
#include <utility>
#include <vector>

#include <imgui.h>

#include "app/frame_pacing.h"
#include "history/history_json.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/system_probe.h"

namespace pyrelite {

namespace {

void set_up_library(PlatformWindow& window) {
    ImGui::CreateContext();
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    // The theme is written in pixels at 96 DPI and scaled once, after the fonts are loaded.
    apply_theme();
    window.init_backends();
}

// Builds the fonts at `scale` and scales the theme's metrics, which are written in pixels at 96 DPI.
void set_interface_scale(AppUi& ui, float scale, const FontFiles& files) {
    const Fonts fonts = load_fonts(scale, files);
    ui.ui_font = fonts.ui_font;
    ui.mono_font = fonts.mono_font;
    ui.score_font = fonts.score_font;
    ui.title_font = fonts.title_font;
    ImGui::GetStyle().ScaleAllSizes(scale);
    ui.scale = scale;
}

// The window moved to a monitor of another scale: the fonts are built anew, the theme applied and
// scaled again from its unscaled values, and the window sized for the new scale.
void change_interface_scale(Session& session, float scale) {
    ImGui::GetIO().Fonts->Clear();
    ImGui::GetStyle() = ImGuiStyle();
    apply_theme();
    set_interface_scale(*session.ui, scale, session.font_files);
    session.window->fonts_changed();
    session.window->fit_to_scale(scale);
}

void fill_application(AppUi& ui, PlatformWindow& window, const FontFiles& font_files) {
    ui.graphics = &window.preview_texture();
    set_interface_scale(ui, window.content_scale(), font_files);
    ui.system_info = probe_system();
    probe_gpu(ui.system_info);
    ui.history.load();
    ui.single_score = ui.history.best_score(RunType::single);
    ui.multi_score = ui.history.best_score(RunType::multi);
}

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// How often a run is checked for its end while the loop waits: a finished run is shown, and its
// result taken, within this time even when the next frame is seconds away.
constexpr double run_end_check_interval = 0.1;

// Handles events until the next frame is due. Returns false when the window is to close: the user
// closed it while no run was in progress. A close during a run would discard minutes of work: it is
// withdrawn and becomes the application's question, drawn at once.
// During a run the utilisation graph is sampled here too, on its own half-second clock: frames may be
// two seconds apart, and the graph would otherwise climb slower than the machine. The next frame
// draws what was sampled.
bool wait_for_next_frame(PlatformWindow& window, AppUi& ui, std::chrono::steady_clock::time_point frame_start,
                         bool running_at_frame, FramePacer& pacer) {
    for (;;) {
        window.poll_events();
        if (window.take_input_seen()) pacer.note_input();
        if (window.close_requested()) {
            if (!ui.work_in_progress()) return false;
            window.keep_open();
            if (window.close_requested()) return false;
            ui.ask_to_close();
            return true;
        }
        const bool running = ui.work_in_progress();
        if (running != running_at_frame) return true;  // the run ended: show it and take its result now
        if (ui.engine.is_running()) ui.cpu_monitor.update(true);
        const double since_start = seconds_between(frame_start, std::chrono::steady_clock::now());
        const double wait = pacer.seconds_until_next_frame(running, since_start, ui.seconds_until_redraw() - since_start);
        if (wait <= 0.0) return true;
        window.wait_events(running ? std::min({wait, run_end_check_interval, ui.cpu_monitor.seconds_until_next_sample()})
                                   : wait);
    }
}

void draw_frame(PlatformWindow& window, AppUi& ui) {
    window.apply_pending_resize();
    window.begin_frame();
    ImGui::NewFrame();
    // Every panel draws in the interface font unless it pushes another.
    if (ui.ui_font) ImGui::PushFont(ui.ui_font);
    ui.draw();
    if (ui.ui_font) ImGui::PopFont();
    ImGui::Render();
    window.render(ImGui::GetDrawData());
    window.present();
}

}  // namespace

Session start_shell(const ShellSetup& setup, std::string& error) {
    OpenedWindow opened = setup.open_window(setup.window);
    if (!opened.window) {
        error = opened.error;
        return {};
    }
    Session session;
    session.window = std::move(opened.window);
    session.window->show();
    set_up_library(*session.window);
    session.ui =
        std::make_unique<AppUi>(setup.history_path, setup.run_config, setup.reference, setup.read_only_history_path);
    session.ui->stability.test_duration = setup.stability_test_duration;
    session.font_files = setup.find_fonts();
    fill_application(*session.ui, *session.window, session.font_files);
    return session;
}

void run_frame_loop(Session& session, const std::function<double()>& window_cpu_seconds) {
    PlatformWindow& window = *session.window;
    AppUi& ui = *session.ui;
    // The frames' share is of the processors the run may use: held to one of the machine's many
    // (taskset), a share of the machine's would be most of the one the run has.
    FramePacer pacer(ui.processors.count);
    // The processor time of the window between two frame starts is the cost of the frame between
    // them: while it waits, the window does next to nothing.
    auto cpu_now = [&] { return window_cpu_seconds ? window_cpu_seconds() : -1.0; };
    double cpu_at_frame_start = cpu_now();
    // The first frame is due at once.
    auto frame_start = std::chrono::steady_clock::now() - std::chrono::hours(1);
    bool running_at_frame = ui.work_in_progress();
    bool asking_at_frame = false;
    while (wait_for_next_frame(window, ui, frame_start, running_at_frame, pacer)) {
        frame_start = std::chrono::steady_clock::now();
        const double cpu = cpu_now();
        if (cpu >= 0.0 && cpu_at_frame_start >= 0.0) pacer.note_frame_cost(cpu - cpu_at_frame_start);
        cpu_at_frame_start = cpu;
        pacer.frame_started();
        if (window.take_scale_change()) {
            const float scale = window.content_scale();
            if (scale != ui.scale) change_interface_scale(session, scale);
        }
        draw_frame(window, ui);
        if (ui.close_confirmed()) break;
        // A run started by this frame changes what the window shows: the next frame comes at once,
        // so RUNNING... and Cancel appear promptly. So does the question about closing, which
        // appears in the frame after the one that opens it, and goes in the one after its answer.
        const bool running = ui.work_in_progress(), asking = ui.asking_to_close();
        if (running != running_at_frame || asking != asking_at_frame) pacer.request_frame();
        running_at_frame = running;
        asking_at_frame = asking;
    }
    ui.take_result_left_at_close();
}

void shut_down(Session& session) {
    // Only requests: the engine's and the stability test's destructors, last, wait for the tiles
    // being rendered.
    session.ui->engine.cancel();
    session.ui->stability.cancel();
    session.window->shutdown_backends();
    ImGui::DestroyContext();
    session.window->release_graphics();
    session.ui->graphics = nullptr;
    session.window.reset();
    session.ui.reset();
}

bool save_history_before_exit(HistoryStore& history, std::ostream& errors) {
    if (history.unsaved_changes() == 0) return true;
    history.save();
    if (!history.save_failed()) return true;
    errors << "pyrelite: could not save the history to " << history.path() << ": " << history.save_error() << '\n';
    const std::vector<HistoryEntry> runs = history.unsaved_runs();
    if (!runs.empty()) {
        errors << "pyrelite: " << runs.size() << (runs.size() == 1 ? " run is" : " runs are")
               << " not recorded; each line below is one, as the \"runs\" of history.json hold it:\n";
        for (const HistoryEntry& run : runs) errors << format_run_line(run) << '\n';
    }
    const std::size_t deletions = history.unsaved_changes() - runs.size();
    if (deletions > 0) {
        errors << "pyrelite: " << deletions << (deletions == 1 ? " deletion was" : " deletions were")
               << " not saved; the file still holds " << (deletions == 1 ? "that run" : "those runs") << '\n';
    }
    return false;
}

int run_shell(const ShellSetup& setup, std::ostream& errors) {
    std::string error;
    Session session = start_shell(setup, error);
    if (!session.window) {
        errors << "pyrelite: " << error << '\n';
        return window_unavailable_status;
    }
    int status = 0;
    try {
        run_frame_loop(session, setup.window_cpu_seconds);
    } catch (const std::exception& failure) {
        // A run that cannot start its threads: report it, but still stop the run, close the window
        // and save the library's settings in order.
        errors << "pyrelite: " << failure.what() << '\n';
        status = 1;
    }
    if (!save_history_before_exit(session.ui->history, errors)) status = 1;
    shut_down(session);
    return status;
}

}  // namespace pyrelite
