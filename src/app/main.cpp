// pyrelite: the benchmark in a desktop window. It takes no arguments but --help and --version, which
// answer without opening the window.
#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "app/window_backend.h"
#include "bench/standard_image.h"
#include "bench/thread_pool.h"
#include "history/history_path.h"
#include "platform/command_line.h"
#include "platform/thread_cpu_time.h"
#include "pyrelite_version.h"

namespace {

// Where to go when the window cannot be used.
constexpr const char* headless_way = "pyrelite-cli runs the benchmark without a window (pyrelite-cli --help)";

// Built at run time because the history path depends on the machine. With the formula it quotes, a
// 60-second run scores 2000.
std::string help_text() {
    std::ostringstream out;
    out << "Usage: pyrelite [--help | --version]\n"
           "\n"
           "Pyrelite " << pyrelite::program_version << ", a CPU benchmark. The window renders one fixed path-traced scene\n"
           "on one worker (Single-Core) and on every logical processor (Multi-Core), checks the image\n"
           "against the reference bit for bit, and scores the time: 120000 / seconds, higher is better,\n"
           "comparable between runs of the same version. Scored runs are recorded in\n"
           "  " << pyrelite::default_history_path() << "\n"
           "\n"
           "It needs " << pyrelite::window_requirements << "; " << headless_way << ".\n";
    return out.str();
}

}  // namespace

// Answers or rejects arguments first, then fills a ShellSetup and hands it to run_shell, which
// blocks until the window is gone. Exit status is 2 for bad arguments, otherwise whatever
// run_shell returns.
int main(int argc, char** argv) {
    using namespace pyrelite;
    const std::vector<std::string> arguments = program_arguments(argc, argv);
    // Element 0 is the program itself, so a size of 2 means exactly one argument; both options are
    // accepted only when alone.
    if (arguments.size() > 1) {
        const std::string& argument = arguments[1];
        if (arguments.size() == 2 && (argument == "--help" || argument == "-h")) {
            tell_user(help_text(), Message::information);
            return 0;
        }
        if (arguments.size() == 2 && argument == "--version") {
            tell_user("pyrelite " + std::string(program_version) + "\n", Message::information);
            return 0;
        }
        tell_user("pyrelite: unknown argument '" + argument +
                      "': the window takes none but --help and --version; " + headless_way + "\n",
                  Message::error);
        return 2;
    }

    ShellSetup setup;
    // The size is for 96 DPI: at a scale of 1.5 the window asks for 2400 x 1350, screen
    // permitting.
    setup.window = WantedWindow{"Pyrelite v" + std::string(program_version_short) + " - CPU Benchmark",
                                "PyreliteWindowClass", 1600, 900};
    setup.open_window = [](const WantedWindow& wanted) {
        OpenedWindow opened = open_desktop_window(wanted);
        // run_shell prints this error after "pyrelite: ", so the hint has to continue the same
        // line.
        if (!opened.window) opened.error += "; " + std::string(headless_way);
        return opened;
    };
    setup.find_fonts = find_interface_fonts;
    const HistoryLocation history_location = default_history_location();
    setup.history_path = history_location.path;
    setup.read_only_history_path = history_location.read_only_path;
    // The thread count of each run comes from the button that starts it.
    setup.run_config = standard_config(0);
    // Must outlive run_shell, since the lambda below holds a reference to it and the frame loop
    // calls it at every frame start.
    ThreadCpuTime window_threads(worker_thread_name_prefix);
    // A running total: the loop subtracts successive readings to get the cost of one frame.
    setup.window_cpu_seconds = [&window_threads] { return window_threads.seconds(); };
    // The window's end-to-end test watches a whole stability test: it asks for one of a few seconds.
    if (const char* seconds = std::getenv("PYRELITE_TEST_STABILITY_SECONDS"); seconds && std::atof(seconds) > 0) {
        // The cast is explicit because fractional seconds, such as 2.5, do not convert implicitly
        // to the clock's integer ticks.
        setup.stability_test_duration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::atof(seconds)));
    }
    // Collects everything the shell reports, including runs that could not be saved, so that the
    // user gets one message after the window has closed.
    std::ostringstream errors;
    const int status = run_shell(setup, errors);
    if (!errors.str().empty()) tell_user(errors.str(), Message::error);
    return status;
}
