// The SYSTEM INFO panel: label and value rows, the values in the monospaced font from a fixed column.
#include "sysinfo/system_info_text.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

void AppUi::draw_system_info(ImFont* font) {
    draw_section_title("SYSTEM INFO", accent_teal);
    ImGui::Spacing();
    const float label_width = ImGui::GetFontSize() * 6;  // 96 pixels at 96 DPI

    bool first_group = true;
    for (const auto& group : system_info_rows(system_info)) {
        if (!first_group) ImGui::Spacing();
        first_group = false;
        for (const InfoRow& row : group) {
            ImGui::TextColored(ImVec4(0.5f, 0.5f, 0.5f, 1.0f), "%s", row.label.c_str());
            ImGui::SameLine(label_width);
            if (font) ImGui::PushFont(font);
            ImGui::TextWrapped("%s", row.value.c_str());
            if (font) ImGui::PopFont();
        }
    }
}

}  // namespace pyrelite
