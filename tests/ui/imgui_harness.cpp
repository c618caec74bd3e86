#include "imgui_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pyrelite {

namespace {
// The library hands logged text to the clipboard callback; the harness keeps it. Only the library's
// own functions touch its context's internals: the installed library may be built with other
// settings than these headers assume.
std::string g_logged_text;
}  // namespace

ImGuiHarness::ImGuiHarness(float scale, ImVec2 display, FontFiles files) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // tests never read or write imgui.ini
    io.SetClipboardTextFn = [](void*, const char* text) { g_logged_text = text; };
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    apply_theme();
    fonts = load_fonts(scale, files);
    ImGui::GetStyle().ScaleAllSizes(scale);
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);  // builds the atlas
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(1));
}

ImGuiHarness::~ImGuiHarness() { ImGui::DestroyContext(context_); }

std::string ImGuiHarness::frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    g_logged_text.clear();
    // Ending a top-level window ends the log and hands its text over; LogFinish covers a body
    // that ends none.
    ImGui::LogToClipboard();
    ImGui::PushFont(fonts.ui_font);
    body();
    ImGui::PopFont();
    ImGui::LogFinish();
    ImGui::Render();
    return g_logged_text;
}

int ImGuiHarness::quiet_frame(const std::function<void()>& body) {
    ImGui::NewFrame();
    ImGui::PushFont(fonts.ui_font);
    body();
    ImGui::PopFont();
    ImGui::Render();
    return ImGui::GetDrawData()->TotalVtxCount;
}

ImGuiWindow* ImGuiHarness::child_window(const char* child) const {
    ImGuiWindow* main = ImGui::FindWindowByName("##main");
    if (!main) return nullptr;
    char name[64];
    std::snprintf(name, sizeof name, "##main/%s_%08X", child, main->GetID(child));
    return ImGui::FindWindowByName(name);
}

bool ImGuiHarness::drew_colour(const char* child, const ImVec4& colour) const {
    const ImGuiWindow* window = child_window(child);
    if (!window) return false;
    const ImU32 packed = ImGui::ColorConvertFloat4ToU32(colour);
    for (const ImDrawVert& vertex : window->DrawList->VtxBuffer) {
        if (vertex.col == packed) return true;
    }
    return false;
}

std::optional<ImVec2> ImGuiHarness::find_item(ImGuiID id, ImRect area, float step, const std::function<void()>& body) {
    // Centres of step-sized cells; an area narrower or lower than a step is swept along its middle.
    const float first_x = area.Min.x + std::min(step, area.GetWidth()) * 0.5f;
    const float first_y = area.Min.y + std::min(step, area.GetHeight()) * 0.5f;
    for (float y = first_y; y < area.Max.y; y += step) {
        for (float x = first_x; x < area.Max.x; x += step) {
            move_mouse(ImVec2(x, y));
            quiet_frame(body);
            if (ImGui::GetHoveredID() == id) return ImVec2(x, y);
        }
    }
    return std::nullopt;
}

ImRect ImGuiHarness::reachable_rect(ImGuiID id, ImVec2 inside, ImRect area, const std::function<void()>& body) {
    auto hovered_at = [&](ImVec2 pos) {
        move_mouse(pos);
        // Two frames: with nothing hovered, the library still reports the previous frame's item.
        quiet_frame(body);
        quiet_frame(body);
        return ImGui::GetHoveredID() == id;
    };
    // The edge between a hovered point and one outside, to within half a pixel.
    auto edge = [&](float hovered, float outside, auto point_at) {
        while (std::abs(outside - hovered) > 0.5f) {
            const float middle = (hovered + outside) * 0.5f;
            (hovered_at(point_at(middle)) ? hovered : outside) = middle;
        }
        return hovered;
    };
    auto on_row = [&](float x) { return ImVec2(x, inside.y); };
    auto on_column = [&](float y) { return ImVec2(inside.x, y); };
    return ImRect(edge(inside.x, area.Min.x, on_row), edge(inside.y, area.Min.y, on_column),
                  edge(inside.x, area.Max.x, on_row), edge(inside.y, area.Max.y, on_column));
}

void ImGuiHarness::scroll(ImVec2 pos, float wheel, const std::function<void()>& body) {
    move_mouse(pos);
    ImGui::GetIO().MouseWheel = wheel;
    quiet_frame(body);
    ImGui::GetIO().MouseWheel = 0;
}

std::string ImGuiHarness::click(ImVec2 pos, const std::function<void()>& body) {
    move_mouse(pos);
    press(true);
    std::string text = frame(body);
    press(false);
    text += frame(body);
    return text;
}

}  // namespace pyrelite
