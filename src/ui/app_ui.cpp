// The main window layout: a header line, then three bordered columns side by side.
#include "ui/app_ui.h"

#include <algorithm>

#include "platform/processor_count.h"
#include "sysinfo/benchmark_environment.h"
#include "ui/cpu_usage_panel.h"
#include "ui/theme.h"
#include "pyrelite_version.h"

namespace pyrelite {

AppUi::AppUi(std::string history_path, BenchmarkConfig run_config, const ImageReference& reference,
             std::string read_only_history_path)
    : history(std::move(history_path), std::move(read_only_history_path)),
      others_busy_share([this] { return others_load_.latest_share(); }),
      run_config_(run_config),
      reference_(reference),
      others_load_(busy_window_seconds, logical_processor_count()) {}

void draw_section_title(const char* title, const ImVec4& color) {
    ImGui::PushStyleColor(ImGuiCol_Text, color);
    ImGui::TextUnformatted(title);
    ImGui::PopStyleColor();
    ImGui::Separator();
}

void draw_tooltip(const std::string& text) {
    // Disabled items (the start buttons during a run) are not hovered: nothing to say about them then.
    if (!text.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

ColumnWidths column_widths(float available, float scale) {
    // The history's date column must hold a date and the delete button beside its four fixed
    // columns: at 320 pixels the button was clipped out of reach, so the right column is 400 wide.
    ColumnWidths w{280 * scale, 0, 400 * scale};
    const float gaps = 24 * scale;  // the two item spacings between the columns
    // A window smaller than the design (a small screen, or a large scale on a screen of ordinary
    // size) takes the room from the side columns, whose contents wrap, rather than from the preview.
    const float room_for_sides = std::max(0.0f, available - gaps - available / 3);
    if (w.left + w.right > room_for_sides) {
        const float shrink = room_for_sides / (w.left + w.right);
        w.left *= shrink;
        w.right *= shrink;
    }
    w.centre = available - w.left - w.right - gaps;
    return w;
}

// System facts, then the benchmark controls and the scores. When the column is too low for all of
// them, the buttons first lose the design's extra height, and then the facts scroll in a region of
// their own, down to nothing: the buttons and the scores always show whole. The heights come from
// the previous frame; the first frames settle them.
void AppUi::draw_left_column() {
    const float avail = ImGui::GetContentRegionAvail().y;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float few_facts = 4 * ImGui::GetTextLineHeightWithSpacing();
    const float tall_controls = controls_height_ + (compact_buttons_ ? button_saving_ : 0);
    compact_buttons_ = controls_height_ > 0 && tall_controls + spacing + few_facts > avail;
    const float controls = tall_controls - (compact_buttons_ ? button_saving_ : 0);
    const float facts = std::min(facts_height_, avail - spacing - controls);
    const float facts_top = ImGui::GetCursorPosY();
    if (facts_height_ == 0 || controls_height_ == 0) {
        // The first frame, before anything was measured: laid out as the design has it, in one
        // column, which is also how it looks wherever everything fits.
        draw_system_info(mono_font);
        facts_height_ = ImGui::GetCursorPosY() - facts_top - spacing;
    } else if (facts >= ImGui::GetTextLineHeight()) {  // with less room than a line, the facts wait for more
        // The region spans the column from its left edge with the column's own side padding, so that
        // the facts' value column stands where it would without it.
        ImGui::SetCursorPosX(0);
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(ImGui::GetStyle().WindowPadding.x, 0));
        ImGui::BeginChild("##facts", ImVec2(ImGui::GetWindowWidth(), facts), false,
                          ImGuiWindowFlags_AlwaysUseWindowPadding);
        ImGui::PopStyleVar();
        const float top = ImGui::GetCursorPosY();
        draw_system_info(mono_font);
        facts_height_ = ImGui::GetCursorPosY() - top - spacing;
        ImGui::EndChild();
    }
    const float controls_top = ImGui::GetCursorPosY();
    draw_benchmark_panel();
    draw_score_panel(score_font);
    controls_height_ = ImGui::GetCursorPosY() - controls_top;
}

void AppUi::draw() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->WorkPos, ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(viewport->WorkSize, ImGuiCond_Always);
    constexpr ImGuiWindowFlags main_flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                            ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                            ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoBringToFrontOnFocus;
    ImGui::Begin("##main", nullptr, main_flags);
    // Before anything is drawn, so that the frame in which the test ends shows the header, the buttons
    // and the verdict of one state (on a slow display a frame can stay up for a good part of a second).
    stability.update();

    if (title_font) ImGui::PushFont(title_font);
    ImGui::TextColored(accent_teal, "PYRELITE");
    ImGui::SameLine();
    ImGui::TextColored(ImVec4(0.4f, 0.4f, 0.4f, 1.0f), "v%s", program_version_short);
    if (title_font) ImGui::PopFont();

    // 200 pixels at 96 DPI from the right edge, so that the mark fits at every scale.
    ImGui::SameLine(ImGui::GetWindowWidth() - 200 * scale);
    if (engine.is_running()) {
        ImGui::TextColored(accent_teal, "RUNNING...");
    } else if (stability.running()) {
        ImGui::TextColored(accent_teal, "STABILITY TEST...");
    }
    ImGui::Separator();
    ImGui::Spacing();

    const ColumnWidths widths = column_widths(ImGui::GetContentRegionAvail().x, scale);

    ImGui::BeginChild("##left", ImVec2(widths.left, -1), true);
    draw_left_column();
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##center", ImVec2(widths.centre, -1), true);
    draw_preview();
    draw_progress(mono_font);
    // The stability test's own graph, its tile rate, takes the place of the utilisation graph, which
    // would only show a machine kept busy throughout.
    if (preview_shows_stability_) {
        draw_stability_chart(mono_font);
    } else {
        update_and_draw_cpu_usage(cpu_monitor, mono_font, engine.is_running());
    }
    ImGui::EndChild();

    ImGui::SameLine();
    ImGui::BeginChild("##right", ImVec2(widths.right, -1), true);
    draw_history();
    ImGui::EndChild();

    ImGui::End();
    draw_close_question();
}

void AppUi::ask_to_close() {
    if (close_question_ == CloseQuestion::none) close_question_ = CloseQuestion::to_open;
}

// A modal over the whole window: the run goes on underneath until the answer.
void AppUi::draw_close_question() {
    constexpr const char* name = "##close during a run";
    if (close_question_ == CloseQuestion::none) return;
    if (close_question_ == CloseQuestion::to_open) {
        ImGui::OpenPopup(name);
        close_question_ = CloseQuestion::open;
    }
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    ImGui::SetNextWindowPos(viewport->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    constexpr ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoMove |
                                       ImGuiWindowFlags_NoResize | ImGuiWindowFlags_AlwaysAutoResize |
                                       ImGuiWindowFlags_NoSavedSettings;
    if (!ImGui::BeginPopupModal(name, nullptr, flags)) {
        close_question_ = CloseQuestion::none;
        return;
    }
    ImGui::TextUnformatted(stability.running() ? "The stability test is in progress. Close and stop it?"
                                               : "A run is in progress. Close and discard it?");
    ImGui::Spacing();
    const ImVec2 button(120 * scale, 0);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.55f, 0.12f, 0.12f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.7f, 0.16f, 0.16f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.8f, 0.2f, 0.2f, 1.0f));
    const bool close = ImGui::Button("Close", button);
    ImGui::PopStyleColor(3);
    ImGui::SameLine();
    const bool keep = ImGui::Button("Keep running", button);
    // Enter keeps the run, the answer that loses nothing; so does Escape.
    ImGui::SetItemDefaultFocus();
    if (close) {
        close_confirmed_ = true;
    } else if (keep || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false) || !work_in_progress()) {
        // A run that ended meanwhile is recorded as any other: closing loses nothing now, and the
        // user, who has not answered, sees its result before closing again, which then closes at once.
        close_question_ = CloseQuestion::none;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace pyrelite
