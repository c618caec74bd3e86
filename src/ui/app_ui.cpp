// The main window layout: a header line, then three bordered columns side by side.
#include "ui/app_ui.h"

#include "ui/cpu_usage_panel.h"
#include "ui/theme.h"

namespace pyrelite {

AppUi::AppUi(std::string history_path, BenchmarkConfig run_config, const ImageReference& reference)
    : history(std::move(history_path)), run_config_(run_config), reference_(reference) {}

void draw_section_title(const char* title, const ImVec4& color) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextUnformatted(title);
    ImGui::PopStyleColor();
    ImGui::Separator();
}

void AppUi::draw() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos, ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(viewport->WorkSize, ImGuiCond_Always);
    constexpr ImGuiWindowFlags main_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                            ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##main", nullptr, main_flags);

    if (title_font) ImGui::PushFont(title_font);
    ImGui::TextColored(accent_teal, "PYRELITE");
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(0.4f, 0.4f, 0.4f, 1.0f), "v1.1");
    if (title_font) ImGui::PopFont();

    // A fixed 200 pixels from the right edge, not scaled.
    ImGui::SameLine(ImGui::GetWindowWidth() - 200);
    if (engine.is_running()) ImGui::TextColored(accent_teal, "RUNNING...");
    ImGui::Separator();
    ImGui::Spacing();

    // The history's four fixed columns take 200 unscaled pixels, and its date column must still hold
    // a date and the delete button at 96 DPI: 320 pixels left the button clipped out of reach, so the
    // right column is 400 wide.
    const float available = ImGui::GetContentRegionAvail().x;
    const float left_width = 280 * scale;
    const float right_width = 400 * scale;
    const float centre_width = available - 280 * scale - 400 * scale - 24 * scale;

    ImGui::BeginChild("##left", ImVec2(left_width, -1), true);
    draw_system_info(mono_font);
    draw_benchmark_panel();
    draw_score_panel(score_font);
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##center", ImVec2(centre_width, -1), true);
    draw_preview();
    draw_progress(mono_font);
    update_and_draw_cpu_usage(cpu_monitor, mono_font, engine);
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##right", ImVec2(right_width, -1), true);
    draw_history();
    ImGui::EndChild();

    ImGui::End();
}

}  // namespace pyrelite
