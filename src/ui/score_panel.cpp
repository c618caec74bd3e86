// The SCORE panel: the two shown scores in large type and the best scores of the whole history.
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

namespace {

void draw_score_line(const char* label, std::int32_t score, const ImVec4& color) {
    ImGui::TextColored(ImVec4(0.5f, 0.5f, 0.5f, 1.0f), "%s", label);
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
    draw_score_line("SC:", single_score, accent_teal);
    draw_score_line("MC:", multi_score, accent_orange);
    if (font) ImGui::PopFont();

    if (history.entries().empty()) return;
    const std::int32_t best_single = history.best_score("single");
    const std::int32_t best_multi = history.best_score("multi");
    if (best_single <= 0 && best_multi <= 0) return;
    ImGui::Spacing();
    ImGui::TextColored(ImVec4(0.4f, 0.4f, 0.4f, 1.0f), "Best:");
    if (best_single > 0) ImGui::Text("  SC: %d", best_single);
    if (best_multi > 0) ImGui::Text("  MC: %d", best_multi);
}

}  // namespace pyrelite
