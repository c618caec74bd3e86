// The CPU UTILIZATION panel: machine-wide utilisation during a run, as a value and a graph.
#include "ui/cpu_usage_panel.h"

#include <algorithm>
#include <cstdio>

#include "ui/theme.h"

namespace pyrelite {

namespace {
constexpr int ring_capacity = CpuUsageMonitor::capacity;
// 300 values have 299 gaps between them, so this must change together with ring_capacity or the
// newest value leaves the right edge.
constexpr float step = 0.0033444816f;  // 1 / 299: a full ring spans the width
}  // namespace

ImVec2 cpu_graph_size(ImVec2 avail) { return ImVec2(avail.x - 8, std::max(avail.y - 8, 80.0f)); }

// Slots are counted from the right: with 2 of 300 values, k = 1 gives 300 - 2 + 1 = 299 steps, the
// right edge, and k = 0 lies one step left of it.
float cpu_graph_x(int k, int filled, float x0, float width) {
    return static_cast<float>(ring_capacity - filled + k) * (width * step) + x0;
}

void update_and_draw_cpu_usage(CpuUsageMonitor& monitor, ImFont* value_font, bool running) {
    // Before filled() is read, so a value taken in this call is drawn in the same frame.
    monitor.update(running);
    const int filled = monitor.filled();
    if (filled == 0) return;

    ImGui::Spacing();
    ImGui::PushStyleColor(ImGuiCol_Text, accent_teal);
    ImGui::TextUnformatted("CPU UTILIZATION");
    ImGui::PopStyleColor();
    ImGui::SameLine(0, -1);
    if (value_font) ImGui::PushFont(value_font);
    if (running) {
        ImGui::TextColored(ImVec4(1, 1, 1, 1), "%.0f%%", static_cast<double>(monitor.smoothed()));
    } else {
        ImGui::TextColored(ImVec4(0.5f, 0.5f, 0.5f, 1), "avg %.0f%%", static_cast<double>(monitor.average()));
    }
    if (value_font) ImGui::PopFont();
    ImGui::Separator();

    // Measured after the heading and separator, so the graph gets only the height they leave.
    const ImVec2 size = cpu_graph_size(ImGui::GetContentRegionAvail());
    const float w = size.x, h = size.y;
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const float x0 = p0.x, y0 = p0.y, x1 = x0 + w, y1 = y0 + h;
    ImDrawList* draw_list = ImGui::GetWindowDrawList();

    draw_list->AddRectFilled(p0, ImVec2(x1, y1), IM_COL32(10, 10, 10, 255), 4);
    for (int level = 25; level <= 100; level += 25) {
        // Screen y grows downward, so levels are subtracted from the bottom edge: at h = 80, 25 %
        // lies 20 above y1.
        const float y = y1 - static_cast<float>(level) * h * 0.01f;
        draw_list->AddLine(ImVec2(x0, y), ImVec2(x1, y), IM_COL32(26, 26, 26, 255), 1);
        char label[16];  // room for any int, which the compiler cannot rule out
        std::snprintf(label, sizeof label, "%d%%", level);
        draw_list->AddText(ImVec2(x0 + 4, y + 2), IM_COL32(48, 48, 48, 255), label);
    }

    // A segment needs two values; with one, only the heading, grid and frame appear.
    if (filled >= 2) {
        const auto& ring = monitor.ring();
        // Once the ring is full, the next slot to be overwritten holds the oldest value: with
        // write_index 5, reading runs from 5 through 299 and wraps to end at 4.
        const int start = filled == ring_capacity ? monitor.write_index() : 0;  // the oldest value's slot
        const ImU32 area = running ? IM_COL32(0, 212, 170, 37) : IM_COL32(0, 212, 170, 21);
        const ImU32 line = running ? IM_COL32(0, 212, 170, 221) : IM_COL32(0, 212, 170, 128);
        for (int i = 1; i < filled; ++i) {
            const float x_prev = cpu_graph_x(i - 1, filled, x0, w);
            const float x_cur = cpu_graph_x(i, filled, x0, w);
            const float y_prev = y1 - h * ring[(start + i - 1) % ring_capacity] * 0.01f;
            const float y_cur = y1 - h * ring[(start + i) % ring_capacity] * 0.01f;
            draw_list->AddQuadFilled(ImVec2(x_prev, y_prev), ImVec2(x_cur, y_cur), ImVec2(x_cur, y1),
                                     ImVec2(x_prev, y1), area);
            draw_list->AddLine(ImVec2(x_prev, y_prev), ImVec2(x_cur, y_cur), line, 1.5f);
        }
    }
    draw_list->AddRect(p0, ImVec2(x1, y1), IM_COL32(32, 32, 32, 255), 4, 0, 1);
    // Draw-list calls take no layout space; this reserves the rectangle so that later items go
    // below it.
    ImGui::Dummy(ImVec2(w, h));
}

}  // namespace pyrelite
