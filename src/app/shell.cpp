#include "app/shell.h"

#include <chrono>
#include <exception>
#include <ostream>
#include <utility>

#include <imgui.h>

#include "app/frame_pacing.h"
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

void fill_application(AppUi& ui, PlatformWindow& window, const ShellSetup& setup) {
    ui.graphics = &window.preview_texture();
    const float scale = window.content_scale();
    const Fonts fonts = load_fonts(scale, setup.find_fonts());
    ui.ui_font = fonts.ui_font;
    ui.mono_font = fonts.mono_font;
    ui.score_font = fonts.score_font;
    ui.title_font = fonts.title_font;
    ImGui::GetStyle().ScaleAllSizes(scale);
    ui.scale = scale;
    ui.system_info = probe_system();
    probe_gpu(ui.system_info);
    ui.history.load();
    ui.single_score = ui.history.best_score("single");
    ui.multi_score = ui.history.best_score("multi");
}

double seconds_between(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Handles events until the next frame is due. Returns false when the user closed the window.
bool wait_for_next_frame(PlatformWindow& window, const AppUi& ui, std::chrono::steady_clock::time_point frame_start,
                         FramePacer& pacer) {
    for (;;) {
        window.poll_events();
        if (window.take_input_seen()) pacer.note_input();
        if (window.close_requested()) return false;
        const double since_start = seconds_between(frame_start, std::chrono::steady_clock::now());
        const double wait = pacer.seconds_until_next_frame(ui.engine.is_running(), since_start);
        if (wait <= 0.0) return true;
        window.wait_events(wait);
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
    session.ui = std::make_unique<AppUi>(setup.history_path, setup.run_config, setup.reference);
    fill_application(*session.ui, *session.window, setup);
    return session;
}

void run_frame_loop(Session& session) {
    PlatformWindow& window = *session.window;
    AppUi& ui = *session.ui;
    FramePacer pacer;
    // The first frame is due at once.
    auto frame_start = std::chrono::steady_clock::now() - std::chrono::hours(1);
    while (wait_for_next_frame(window, ui, frame_start, pacer)) {
        frame_start = std::chrono::steady_clock::now();
        pacer.frame_started();
        const bool was_running = ui.engine.is_running();
        draw_frame(window, ui);
        // A run started by this frame changes what the window shows: the next frame comes at once,
        // so RUNNING... and Cancel appear promptly.
        if (ui.engine.is_running() != was_running) pacer.request_frame();
    }
}

void shut_down(Session& session) {
    // Only a request: the engine's destructor, last, waits for the tiles being rendered.
    session.ui->engine.cancel();
    session.window->shutdown_backends();
    ImGui::DestroyContext();
    session.window->release_graphics();
    session.ui->graphics = nullptr;
    session.window.reset();
    session.ui.reset();
}

int run_shell(const ShellSetup& setup, std::ostream& errors) {
    std::string error;
    Session session = start_shell(setup, error);
    if (!session.window) {
        errors << "pyrelite: " << error << '\n';
        return 1;
    }
    int status = 0;
    try {
        run_frame_loop(session);
    } catch (const std::exception& failure) {
        // A run that cannot start its threads: report it, but still stop the run, close the window
        // and save the library's settings in order.
        errors << "pyrelite: " << failure.what() << '\n';
        status = 1;
    }
    shut_down(session);
    return status;
}

}  // namespace pyrelite
