// The SCORE panel: the two shown scores in large type and the best scores of the whole history.
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

namespace {

void draw_score_line(RunType type, std::int32_t score, const ImVec4& color) {
    ImGui::TextColored(ImVec4(0.5f, 0.5f, 0.5f, 1.0f), "%s:", short_name(type));
    ImGui::SameLine();
    if (score <= 0) {
        ImGui::TextColored(ImVec4(0.3f, 0.3f, 0.3f, 1.0f), "---");
    } else {
        ImGui::TextColored(color, "%d", score);
    }
}

}  // namespace

void AppUi::draw_score_panel(ImFont* font) {
    ImGui::Spacing();
    ImGui::Spacing();
    draw_section_title("SCORE", accent_teal);
    ImGui::Spacing();

    if (font) ImGui::PushFont(font);
    draw_score_line(RunType::single, single_score, accent_teal);
    draw_score_line(RunType::multi, multi_score, accent_orange);
    if (font) ImGui::PopFont();

    draw_verdict();

    if (history.entries().empty()) return;
    const std::int32_t best_single = history.best_score(RunType::single);
    const std::int32_t best_multi = history.best_score(RunType::multi);
    if (best_single <= 0 && best_multi <= 0) return;
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.4f, 0.4f, 0.4f, 1.0f), "Best:");
    if (best_single > 0) ImGui::Text("  %s: %d", short_name(RunType::single), best_single);
    if (best_multi > 0) ImGui::Text("  %s: %d", short_name(RunType::multi), best_multi);
}

// Under the scores, what disturbed the last run and why it has no score, until the next run starts. A
// wrong image is said in red with the tiles that differ: the machine or the build is at fault, not the run.
void AppUi::draw_verdict() {
    for (const std::string& note : last_conditions_ ? run_condition_notes(*last_conditions_) : std::vector<std::string>{}) {
        ImGui::Spacing();
        ImGui::PushStyleColor(ImGuiCol_Text, accent_orange);
        ImGui::TextWrapped("%s", note.c_str());
        ImGui::PopStyleColor();
    }
    if (!last_verdict_ || last_verdict_->scored()) return;
    const RunVerdict& verdict = *last_verdict_;
    ImGui::Spacing();
    ImGui::PushStyleColor(ImGuiCol_Text, verdict.wrong_image() ? warning_red : ImVec4(0.6f, 0.6f, 0.6f, 1.0f));
    ImGui::TextWrapped("No score: %s.", no_score_text(verdict).c_str());
    if (!verdict.image.mismatched_tiles.empty()) {
        ImGui::TextWrapped("Tiles that differ: %s", format_tile_list(verdict.image.mismatched_tiles, 12).c_str());
    }
    ImGui::TextWrapped("The run was not recorded.");
    ImGui::PopStyleColor();
}

}  // namespace pyrelite
