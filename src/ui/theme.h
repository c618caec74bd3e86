// The interface's one look: the style's metrics and colours, the shared palette, and the four fonts.
#pragma once

#include <string>

#include <imgui.h>

namespace pyrelite {

inline const ImVec4 accent_teal{0.0f, 0.831f, 0.667f, 1.0f};
inline constexpr ImU32 accent_teal_packed = 0xFFAAD400;
inline const ImVec4 accent_orange{1.0f, 0.42f, 0.208f, 1.0f};
// What went wrong and must not be overlooked: a wrong image, a history that could not be saved.
inline const ImVec4 warning_red{1.0f, 0.35f, 0.35f, 1.0f};

// Writes the metrics and colours into the current context's style, in unscaled pixels.
void apply_theme();

struct Fonts {
    ImFont* ui_font = nullptr;     // 16 px sans-serif: everything not listed below
    ImFont* mono_font = nullptr;   // 15 px monospace: system values, progress line, CPU reading
    ImFont* score_font = nullptr;  // 28 px monospace: the two scores
    ImFont* title_font = nullptr;  // 24 px sans-serif: the header
};

// Font files to load; an empty or unreadable path falls back as load_fonts says.
struct FontFiles {
    std::string sans;  // the best match for "Segoe UI", any sans-serif
    std::string mono;  // the best match for "Consolas", any monospace
};

// Adds the four fonts to the current context's atlas at `scale` (1.0 at 96 DPI), in the order
// ui, mono, score, title. A missing sans or mono file gives the built-in font for ui and mono, and
// score and title then reuse mono and ui. No handle is ever null afterwards.
Fonts load_fonts(float scale, const FontFiles& files);

}  // namespace pyrelite
