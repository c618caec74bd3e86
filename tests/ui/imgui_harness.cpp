#include "imgui_harness.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include <gtest/gtest.h>

namespace pyrelite {

namespace {
// The library hands logged text to the clipboard callback; the harness keeps it. Only the library's
// own functions touch its context's internals: the installed library may be built with other
// settings than these headers assume.
std::string g_logged_text;
// The library's log ends with whichever top-level window ends first, a tooltip or a popup as well as
// the main window, and nothing between items could start it again. So the calls that end such a
// window are wrapped at link time (tests/ui/CMakeLists.txt) and start a new log after it, whose text
// is added to the frame's: text drawn after a tooltip is text the tests see.
bool g_frame_logged = false;  // within ImGuiHarness::frame
bool g_log_open = false;      // the log has not ended since it was last started
bool g_text_lost = false;     // it had ended before a followed call began: text in between was lost
void log_ended(const char* text) {
    g_logged_text += text;
    g_log_open = false;
}
// Makes the call `end`, one that may end a top-level window, and starts the log again after it.
template <class End>
void follow(End end) {
    if (!g_frame_logged) return end();
    g_text_lost = g_text_lost || !g_log_open;
    end();
    if (g_log_open) return;
    ImGui::LogToClipboard();
    g_log_open = true;
}
}  // namespace

ImGuiHarness::ImGuiHarness(float scale, ImVec2 display, FontFiles files) {
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // tests never read or write imgui.ini
    io.SetClipboardTextFn = [](void*, const char* text) { log_ended(text); };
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
    ImGui::LogToClipboard();
    g_frame_logged = g_log_open = true;
    g_text_lost = false;
    ImGui::PushFont(fonts.ui_font);
    body();
    ImGui::PopFont();
    // A window ended by a call the harness does not follow would leave the text after it out unseen.
    EXPECT_FALSE(g_text_lost || !g_log_open)
        << "a top-level window ended the text log through a call that does not start it again (add the call "
           "to the wrapped ones in tests/ui/CMakeLists.txt); the frame's text:\n"
        << g_logged_text;
    ImGui::LogFinish();  // the last log, begun after the last top-level window or at the start
    g_frame_logged = false;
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

// The wrapped calls (`-Wl,--wrap=SYMBOL` sends the program's calls of SYMBOL to __wrap_SYMBOL, and
// __real_SYMBOL to the library's): each does what the library's does, then starts the log again.
extern "C" {
void __real__ZN5ImGui3EndEv();
void __real__ZN5ImGui8EndPopupEv();
void __real__ZN5ImGui10EndTooltipEv();

// ImGui::End(), ImGui::EndPopup(), ImGui::EndTooltip(), ImGui::SetTooltip(fmt, ...)
void __wrap__ZN5ImGui3EndEv() {
    pyrelite::follow(__real__ZN5ImGui3EndEv);
}
void __wrap__ZN5ImGui8EndPopupEv() {
    pyrelite::follow(__real__ZN5ImGui8EndPopupEv);
}
void __wrap__ZN5ImGui10EndTooltipEv() {
    pyrelite::follow(__real__ZN5ImGui10EndTooltipEv);
}
void __wrap__ZN5ImGui10SetTooltipEPKcz(const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    pyrelite::follow([&] { ImGui::SetTooltipV(fmt, args); });
    va_end(args);
}
}
