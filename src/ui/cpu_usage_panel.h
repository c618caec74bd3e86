#pragma once

#include <imgui.h>

#include "sysinfo/cpu_usage_monitor.h"

namespace pyrelite {

// Once per frame: lets the monitor sample while a run is `running`, then draws the CPU UTILIZATION
// heading with the current value (or the last run's average) and the graph of the last 300 values.
// Before the first value nothing is drawn and no space is taken.
void update_and_draw_cpu_usage(CpuUsageMonitor& monitor, ImFont* value_font, bool running);

// The graph's rectangle: the available width less 8, the available height less 8 but at least 80.
ImVec2 cpu_graph_size(ImVec2 avail);

// Where value k (0 = oldest) of `filled` values lies across a graph starting at x0 and `width` wide:
// the newest at the right edge, a full ring spanning the whole width.
float cpu_graph_x(int k, int filled, float x0, float width);

}  // namespace pyrelite
