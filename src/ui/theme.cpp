/*
 * Sets up the look of the ImGui interface in two independent steps, both working on the current
 * ImGui context, which must exist before either is called. One overwrites the global style with
 * fixed sizes and a dark palette; the other adds four fonts to the shared atlas and hands back
 * pointers to them. A font file that cannot be opened is replaced by a fallback, so a missing font
 * changes the look but does not stop the setup.
 */
#include "ui/theme.h"

#include <fstream>

namespace pyrelite {

namespace {

ImVec4 grey(float g) { return ImVec4(g, g, g, 1.0f); }

// Latin-1, and the dash of the stability test's verdict, which the library's default range leaves out.
// The atlas keeps a pointer to it until it is built.
constexpr ImWchar glyph_ranges[] = {0x0020, 0x00FF, 0x2014, 0x2014, 0};

// AddFontFromFileTTF treats a missing file as a programming error, so the file is looked at first.
ImFont* add_font_file(const std::string& path, float size_pixels) {
    // The temporary stream closes at the end of this test, before the library opens the file
    // itself. Null tells load_fonts to choose a fallback.
    if (path.empty() || !std::ifstream(path, std::ios::binary)) return nullptr;
    return ImGui::GetIO().Fonts->AddFontFromFileTTF(path.c_str(), size_pixels, nullptr, glyph_ranges);
}

}  // namespace

// Assigns absolute values, so a repeated call gives the same result instead of adding up. Colours
// not set here keep what the style already held.
void apply_theme() {
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowPadding = ImVec2(12, 12);
    style.WindowRounding = 0;
    style.WindowBorderSize = 0;
    style.ChildRounding = 4;
    style.ChildBorderSize = 1;
    style.PopupRounding = 4;
    style.PopupBorderSize = 1;
    style.FramePadding = ImVec2(8, 5);
    style.FrameRounding = 4;
    style.FrameBorderSize = 0;
    style.ItemSpacing = ImVec2(8, 6);
    style.ItemInnerSpacing = ImVec2(6, 4);
    style.ScrollbarSize = 12;
    style.ScrollbarRounding = 4;
    style.GrabMinSize = 10;
    style.GrabRounding = 4;
    style.TabRounding = 4;

    ImVec4* c = style.Colors;
    c[ImGuiCol_Text] = grey(0.9f);
    c[ImGuiCol_TextDisabled] = grey(0.5f);
    // Surfaces get lighter as they stack: window 0.051, child 0.078, popup 0.102, or about 13, 20
    // and 26 out of 255.
    c[ImGuiCol_WindowBg] = grey(0.051f);
    c[ImGuiCol_ChildBg] = grey(0.078f);
    c[ImGuiCol_PopupBg] = grey(0.102f);
    c[ImGuiCol_Border] = grey(0.15f);
    // Zero alpha leaves the border shadow invisible.
    c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_FrameBg] = grey(0.12f);
    c[ImGuiCol_FrameBgHovered] = grey(0.16f);
    c[ImGuiCol_FrameBgActive] = grey(0.2f);
    c[ImGuiCol_TitleBg] = grey(0.051f);
    c[ImGuiCol_TitleBgActive] = grey(0.08f);
    c[ImGuiCol_TitleBgCollapsed] = grey(0.051f);
    c[ImGuiCol_MenuBarBg] = grey(0.102f);
    c[ImGuiCol_ScrollbarBg] = grey(0.051f);
    c[ImGuiCol_ScrollbarGrab] = grey(0.2f);
    c[ImGuiCol_ScrollbarGrabHovered] = grey(0.3f);
    c[ImGuiCol_ScrollbarGrabActive] = grey(0.4f);
    c[ImGuiCol_CheckMark] = accent_teal;
    c[ImGuiCol_SliderGrab] = accent_teal;
    c[ImGuiCol_SliderGrabActive] = accent_teal;
    c[ImGuiCol_Button] = grey(0.15f);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.0f, 0.6f, 0.48f, 1.0f);
    c[ImGuiCol_ButtonActive] = ImVec4(0.0f, 0.75f, 0.6f, 1.0f);
    c[ImGuiCol_Header] = grey(0.15f);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.0f, 0.5f, 0.4f, 0.5f);
    c[ImGuiCol_HeaderActive] = ImVec4(0.0f, 0.6f, 0.48f, 1.0f);
    c[ImGuiCol_Separator] = grey(0.15f);
    c[ImGuiCol_SeparatorHovered] = accent_teal;
    c[ImGuiCol_SeparatorActive] = accent_teal;
    c[ImGuiCol_ResizeGrip] = grey(0.15f);
    c[ImGuiCol_ResizeGripHovered] = accent_teal;
    c[ImGuiCol_ResizeGripActive] = accent_teal;
    c[ImGuiCol_TabHovered] = ImVec4(0.0f, 0.6f, 0.48f, 0.8f);
    c[ImGuiCol_Tab] = grey(0.12f);
    c[ImGuiCol_PlotLines] = accent_teal;
    c[ImGuiCol_PlotHistogram] = accent_orange;
    c[ImGuiCol_PlotHistogramHovered] = accent_teal;
    c[ImGuiCol_TableHeaderBg] = grey(0.12f);
    c[ImGuiCol_TableBorderStrong] = grey(0.15f);
    c[ImGuiCol_TableBorderLight] = grey(0.12f);
    // Plain rows let the background through; only the alternate ones are painted.
    c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_TableRowBgAlt] = grey(0.05f);
}

// The atlas owns the returned fonts. Sizes are in pixels times scale: at 1.5 the text is 24 high
// and the score 42.
Fonts load_fonts(float scale, const FontFiles& files) {
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // The order fixes which font is the atlas's first, and so the library's default font.
    Fonts fonts;
    fonts.ui_font = add_font_file(files.sans, 16.0f * scale);
    if (!fonts.ui_font) fonts.ui_font = atlas->AddFontDefault();
    fonts.mono_font = add_font_file(files.mono, 15.0f * scale);
    if (!fonts.mono_font) fonts.mono_font = atlas->AddFontDefault();
    fonts.score_font = add_font_file(files.mono, 28.0f * scale);
    // Reuses a pointer already made non-null above, so the fallback has to be settled first; the
    // score then appears at the smaller size.
    if (!fonts.score_font) fonts.score_font = fonts.mono_font;
    fonts.title_font = add_font_file(files.sans, 24.0f * scale);
    if (!fonts.title_font) fonts.title_font = fonts.ui_font;
    return fonts;
}

}  // namespace pyrelite
