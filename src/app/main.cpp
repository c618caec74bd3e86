// pyrelite: the benchmark in a desktop window. It takes no arguments but --help and --version, which
// answer without opening the window.
#include <iostream>
#include <string_view>

#include "app/font_lookup.h"
#include "app/glfw_window.h"
#include "app/shell.h"
#include "bench/standard_image.h"
#include "bench/thread_pool.h"
#include "history/history_path.h"
#include "platform/thread_cpu_time.h"

namespace {

// Where to go when the window cannot be used.
constexpr const char* headless_way = "pyrelite-cli runs the benchmark without a window (pyrelite-cli --help)";

void print_help(std::ostream& out) {
    out << "Usage: pyrelite [--help | --version]\n"
           "\n"
           "Pyrelite " PYRELITE_VERSION ", a CPU benchmark. The window renders one fixed path-traced scene\n"
           "on one worker (Single-Core) and on every logical processor (Multi-Core), checks the image\n"
           "against the reference bit for bit, and scores the time: 120000 / seconds, higher is better,\n"
           "comparable between runs of the same version. Scored runs are recorded in\n"
           "  " << pyrelite::default_history_path() << "\n"
           "\n"
           "It needs a display and OpenGL 3.3; " << headless_way << ".\n";
}

}  // namespace

int main(int argc, char** argv) {
    using namespace pyrelite;
    if (argc > 1) {
        const std::string_view argument = argv[1];
        if (argc == 2 && (argument == "--help" || argument == "-h")) {
            print_help(std::cout);
            return 0;
        }
        if (argc == 2 && argument == "--version") {
            std::cout << "pyrelite " PYRELITE_VERSION "\n";
            return 0;
        }
        std::cerr << "pyrelite: unknown argument '" << argument << "': the window takes none but --help and --version; "
                  << headless_way << "\n";
        return 2;
    }

    ShellSetup setup;
    setup.window = WantedWindow{"Pyrelite v1.1 - CPU Benchmark", "PyreliteWindowClass", 1600, 900};
    setup.open_window = [](const WantedWindow& wanted) {
        OpenedWindow opened = open_glfw_window(wanted);
        if (!opened.window) opened.error += "; " + std::string(headless_way);
        return opened;
    };
    setup.find_fonts = [] { return find_font_files(); };
    setup.history_path = default_history_path();
    // The thread count of each run comes from the button that starts it.
    setup.run_config = standard_config(0);
    ThreadCpuTime window_threads(worker_thread_name_prefix);
    setup.window_cpu_seconds = [&window_threads] { return window_threads.seconds(); };
    return run_shell(setup, std::cerr);
}
