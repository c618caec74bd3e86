// The application shell: start-up, the frame loop and shutdown, in the order that keeps every
// object's users alive longer than the object: the window and its graphics context first, then the
// library and its back ends, then the application object, filled in; at the end the run is told to
// stop, the library and the graphics go, the window closes, and only then the application object,
// whose engine waits for the tiles still being rendered.
#pragma once

#include <chrono>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/platform_window.h"
#include "bench/records.h"
#include "bench/standard_image.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

struct ShellSetup {
    WantedWindow window;
    std::function<OpenedWindow(const WantedWindow&)> open_window;
    std::function<FontFiles()> find_fonts;
    std::string history_path;
    std::string read_only_history_path;  // listed, never changed: see HistoryLocation
    BenchmarkConfig run_config;  // every run the window starts, its thread count set by the button
    // What finished runs are judged against; it must outlive the shell. Only tests change it.
    ImageReference reference = standard_reference();
    // The processor seconds this program's threads other than the benchmark's workers have used so
    // far (the interface and the renderer): what paces the frames during a run. Empty, or negative,
    // where it cannot be told; frames are then taken to cost what a software renderer's do.
    std::function<double()> window_cpu_seconds;
    // For the window's end-to-end test only: every stability test lasts this long, whatever the
    // duration chosen. Zero: as chosen.
    std::chrono::steady_clock::duration stability_test_duration{0};
};

// Everything that lives from start-up to shutdown. The members are destroyed explicitly, in
// shut_down(): the window goes before the application object.
struct Session {
    std::unique_ptr<PlatformWindow> window;
    std::unique_ptr<AppUi> ui;
    FontFiles font_files;  // found once; the fonts are built from them again when the scale changes
};

// Opens the window and shows it, sets up the library (context, keyboard navigation, theme, back
// ends), builds the application object and fills it: interface scale, fonts, scaled style sizes,
// system facts, history, shown scores. Without a window nothing else happens: the session is empty
// and `error` says why.
Session start_shell(const ShellSetup& setup, std::string& error);

// Draws frames until the user closes the window, which during a run the user is asked to confirm
// first (AppUi::ask_to_close): events, a new interface scale when the window's
// changed (fonts, style and window size follow it), a pending resize, a library frame around
// AppUi::draw() in the interface font, clear, render, present, then a wait for the next frame as
// the frame pacing allows (handling events while waiting), measuring what each frame cost with
// `window_cpu_seconds` where it is given. A run that finished after the last frame has its result
// taken (judged, and recorded when scored) before this returns.
void run_frame_loop(Session& session, const std::function<double()>& window_cpu_seconds = {});

// Asks a run in progress to stop, tears down the back ends and the library, frees the graphics
// objects, closes the window, then destroys the application object (which waits for its run).
void shut_down(Session& session);

// The last chance for history changes whose saves failed (a full disk, say): one more try. What is
// still not saved is said on `errors`, each run recorded in this session as one JSON line, as a
// history file's "runs" holds it, so that its score can still be recovered. False when something
// was not saved.
bool save_history_before_exit(HistoryStore& history, std::ostream& errors);

// The status of a window that could not open (no display, no OpenGL 3.3): a status of its own, so that
// a script can fall back to the headless runner on it and on nothing else (sysexits' EX_UNAVAILABLE).
inline constexpr int window_unavailable_status = 69;

// The whole life of the window. Returns the process's exit status: 0 after the window was closed,
// window_unavailable_status when it could not be opened (with one line on `errors` saying why); 1 when
// the frame loop failed
// (the reason on `errors`, after an orderly shutdown) or when history changes could not be saved
// (see save_history_before_exit).
int run_shell(const ShellSetup& setup, std::ostream& errors);

}  // namespace pyrelite
