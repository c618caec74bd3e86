// A Dear ImGui context without a window: a built font atlas, a fixed display size and a mouse that
// tests move and click, so that the real panels run frame by frame.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/theme.h"

namespace pyrelite {

class ImGuiHarness {
public:
    explicit ImGuiHarness(float scale = 1.0f, ImVec2 display = ImVec2(1600, 900), FontFiles fonts = {});
    ~ImGuiHarness();
    ImGuiHarness(const ImGuiHarness&) = delete;
    ImGuiHarness& operator=(const ImGuiHarness&) = delete;

    // Runs one frame around `body` and returns every text the frame drew through the library's
    // text items (not shapes drawn on draw lists), one line per row of the layout, in every window:
    // a tooltip's or a popup's, and what is drawn after them. While it logs, the library draws every
    // row of a clipped list.
    std::string frame(const std::function<void()>& body);
    // One frame as the window draws it, without logging; returns how many vertices it drew.
    int quiet_frame(const std::function<void()>& body);

    void move_mouse(ImVec2 pos) { ImGui::GetIO().MousePos = pos; }
    void press(bool down) { ImGui::GetIO().MouseDown[0] = down; }
    // Turns the mouse wheel at `pos` for one quiet frame (negative: down).
    void scroll(ImVec2 pos, float wheel, const std::function<void()>& body);

    // The child window of the main window whose identifier is `child` ("##left", ...), as last drawn.
    ImGuiWindow* child_window(const char* child) const;

    // Whether the child window's last frame drew anything (text or shape) in `colour`.
    bool drew_colour(const char* child, const ImVec4& colour) const;

    // Where the item with `id` is: the mouse sweeps `area` in steps of `step` pixels, a quiet frame at
    // each position, until the library reports the item hovered. Finds controls from the layout itself.
    std::optional<ImVec2> find_item(ImGuiID id, ImRect area, float step, const std::function<void()>& body);

    // The part of the item with `id` that the mouse can reach: from `inside`, a point where the item
    // is hovered, its edges are searched within `area` to a pixel. A clipped item gives less than
    // its size.
    ImRect reachable_rect(ImGuiID id, ImVec2 inside, ImRect area, const std::function<void()>& body);

    // Presses and releases the left button at `pos` over two frames; returns the text of both.
    std::string click(ImVec2 pos, const std::function<void()>& body);

    Fonts fonts;

private:
    ImGuiContext* context_;
};

}  // namespace pyrelite
