// pyrelite: the benchmark in a desktop window. It takes no arguments.
#include <iostream>

#include "app/font_lookup.h"
#include "app/glfw_window.h"
#include "app/shell.h"
#include "app/thread_cpu_time.h"
#include "bench/thread_pool.h"
#include "bench/standard_image.h"
#include "history/history_path.h"

int main() {
    using namespace pyrelite;
    ShellSetup setup;
    setup.window = WantedWindow{"Pyrelite v1.1 - CPU Benchmark", "PyreliteWindowClass", 1600, 900};
    setup.open_window = open_glfw_window;
    setup.find_fonts = [] { return find_font_files(); };
    setup.history_path = default_history_path();
    // The thread count of each run comes from the button that starts it.
    setup.run_config = standard_config(0);
    ThreadCpuTime window_threads(worker_thread_name_prefix);
    setup.window_cpu_seconds = [&window_threads] { return window_threads.seconds(); };
    return run_shell(setup, std::cerr);
}
