// The window's geometry: column widths, the preview's fit, the CPU graph, and the theme's metrics at
// the scales a user's display gives.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "bench/standard_image.h"
#include "imgui_harness.h"
#include "support/scratch_directory.h"
#include "ui/app_ui.h"
#include "ui/cpu_usage_panel.h"
#include "ui/preview_fit.h"

namespace pyrelite {
namespace {

// The fonts a Debian desktop falls back to; the built-in font where they are missing.
FontFiles desktop_fonts() {
    FontFiles files{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
    if (!std::filesystem::exists(files.sans) || !std::filesystem::exists(files.mono)) return {};
    return files;
}

TEST(Layout, ColumnWidthsFollowTheScaleAndLeaveTheCentreAThird) {
    struct Case {
        float available, scale;
        float left, centre, right;
    } cases[] = {
        // The design: a window of 1600 x 900 times the scale, less twice the window padding.
        {1576, 1.0f, 280, 872, 400},
        {2364, 1.5f, 420, 1308, 600},
        {3152, 2.0f, 560, 1744, 800},
        // Smaller windows: the sides give up room so that the centre keeps a third.
        {1342, 1.0f, 280, 638, 400},                  // 1366 wide: still the design's columns
        {1872, 2.0f, 494.1176f, 624, 705.8824f},      // 1920 wide at scale 2
        {600, 1.0f, 154.8235f, 200, 221.1765f},
        {10, 1.0f, 0, -14, 0},                        // no room at all: the library's own rule for the centre
    };
    for (const Case& c : cases) {
        const ColumnWidths w = column_widths(c.available, c.scale);
        EXPECT_NEAR(w.left, c.left, 1e-3) << c.available << " at " << c.scale;
        EXPECT_NEAR(w.centre, c.centre, 1e-3) << c.available << " at " << c.scale;
        EXPECT_NEAR(w.right, c.right, 1e-3) << c.available << " at " << c.scale;
    }
}

// The whole window at the scales of ordinary, high and very high DPI, in a window of the design's
// size and in the largest a smaller screen allows: the columns stand side by side, the centre keeps
// a third, and the buttons and the scores show whole without scrolling.
TEST(Layout, AtEveryScaleTheButtonsAndScoresShowWhole) {
    struct Case {
        float scale;
        ImVec2 display;
    } cases[] = {
        {1.0f, {1600, 900}}, {1.5f, {2400, 1350}}, {2.0f, {3200, 1800}},
        {1.0f, {1366, 768}}, {1.5f, {1920, 1080}}, {2.0f, {1920, 1080}}, {2.0f, {1366, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.display.x << " x " << c.display.y << " at scale " << c.scale);
        ImGuiHarness imgui(c.scale, c.display, desktop_fonts());
        const testing::ScratchDirectory scratch;
        AppUi app(scratch.file("history.json"), standard_config(1));
        app.scale = c.scale;
        app.ui_font = imgui.fonts.ui_font;
        app.mono_font = imgui.fonts.mono_font;
        app.score_font = imgui.fonts.score_font;
        app.title_font = imgui.fonts.title_font;
        app.system_info.cpu_name = "AMD Ryzen Threadripper PRO 7995WX 96-Cores";
        app.system_info.os_name = "Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-28-amd64)";
        app.single_score = 1234;
        app.multi_score = 56789;
        const auto body = [&] { app.draw(); };
        for (int frame = 0; frame < 3; ++frame) imgui.quiet_frame(body);  // the heights settle

        ImGuiWindow* left = imgui.child_window("##left");
        ImGuiWindow* centre = imgui.child_window("##center");
        ImGuiWindow* right = imgui.child_window("##right");
        ASSERT_TRUE(left && centre && right);
        const float spacing = ImGui::GetStyle().ItemSpacing.x;
        EXPECT_NEAR(centre->Pos.x, left->Pos.x + left->Size.x + spacing, 0.5f);
        EXPECT_NEAR(right->Pos.x, centre->Pos.x + centre->Size.x + spacing, 0.5f);
        EXPECT_LE(right->Pos.x + right->Size.x, c.display.x);
        EXPECT_GE(centre->Size.x, (c.display.x - 2 * ImGui::GetStyle().WindowPadding.x) / 3 - 1.5f);
        EXPECT_EQ(left->ScrollMax.y, 0) << "the left column scrolls: something in it is out of sight";

        const std::string text = imgui.frame(body);
        EXPECT_NE(text.find("SC: 1234"), std::string::npos) << text;
        EXPECT_NE(text.find("MC: 56789"), std::string::npos) << text;
        const ImRect column(left->InnerRect.Min, left->InnerRect.Max);
        for (const char* label : {"  Single-Core  ", "  Run Both  ", "  Stability Test  "}) {
            const auto at = imgui.find_item(left->GetID(label), ImRect(column.GetCenter().x, column.Min.y, column.GetCenter().x + 1, column.Max.y), 3, body);
            ASSERT_TRUE(at.has_value()) << label;
            const ImRect reach = imgui.reachable_rect(left->GetID(label), *at, column, body);
            // The design's height, or where the column is too low, the height its label needs.
            const float h = reach.GetHeight();
            EXPECT_TRUE(std::abs(h - 35 * c.scale) < 1.5f || std::abs(h - ImGui::GetFrameHeight()) < 1.5f)
                << label << " is clipped: " << h << " pixels high";
            EXPECT_GT(reach.GetWidth(), ImGui::CalcTextSize(label).x) << label << " is narrower than its label";
        }
    }
}

TEST(Layout, PreviewFitKeepsTheAspectAndCentres) {
    // The worked example: avail (656, 800) gives the box (640, 480) and a 640 x 360 image 8 px in.
    const PreviewFit wide = fit_preview(ImVec2(656, 800), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(wide.size.x, 640);
    EXPECT_FLOAT_EQ(wide.size.y, 360);
    EXPECT_FLOAT_EQ(wide.offset_x, 8);
    // A short column: the box height (0.65 x 400 - 40 = 220) limits, and the image is centred.
    const PreviewFit short_column = fit_preview(ImVec2(1000, 400), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(short_column.size.y, 220);
    EXPECT_NEAR(short_column.size.x, 220 * 1920.0f / 1080.0f, 1e-3);
    EXPECT_NEAR(short_column.offset_x, (1000 - short_column.size.x) * 0.5f, 1e-3);
}

TEST(Layout, CpuGraphGeometry) {
    EXPECT_EQ(cpu_graph_size(ImVec2(600, 300)).x, 592);
    EXPECT_EQ(cpu_graph_size(ImVec2(600, 300)).y, 292);
    EXPECT_EQ(cpu_graph_size(ImVec2(600, 50)).y, 80) << "never lower than 80 pixels";
    // The newest value sits at the right edge, the oldest of a full ring at the left edge.
    EXPECT_NEAR(cpu_graph_x(299, 300, 10, 299), 10 + 299, 1e-3);
    EXPECT_NEAR(cpu_graph_x(0, 300, 10, 299), 10, 1e-6);
    EXPECT_NEAR(cpu_graph_x(1, 2, 10, 299), 10 + 299, 1e-3);
    EXPECT_NEAR(cpu_graph_x(0, 2, 10, 299), 10 + 298, 1e-3);
}

TEST(Theme, MetricsAreScaledOnceAndTruncated) {
    struct Case {
        float scale;
        ImVec2 window_padding, frame_padding, item_spacing;
        float scrollbar, frame_rounding;
    } cases[] = {
        {1.0f, {12, 12}, {8, 5}, {8, 6}, 12, 4},
        {1.25f, {15, 15}, {10, 6}, {10, 7}, 15, 5},
        {1.5f, {18, 18}, {12, 7}, {12, 9}, 18, 6},
    };
    for (const Case& c : cases) {
        ImGuiHarness imgui(c.scale);
        const ImGuiStyle& s = ImGui::GetStyle();
        EXPECT_EQ(s.WindowPadding.x, c.window_padding.x) << c.scale;
        EXPECT_EQ(s.FramePadding.x, c.frame_padding.x) << c.scale;
        EXPECT_EQ(s.FramePadding.y, c.frame_padding.y) << c.scale;
        EXPECT_EQ(s.ItemSpacing.x, c.item_spacing.x) << c.scale;
        EXPECT_EQ(s.ItemSpacing.y, c.item_spacing.y) << c.scale;
        EXPECT_EQ(s.ScrollbarSize, c.scrollbar) << c.scale;
        EXPECT_EQ(s.FrameRounding, c.frame_rounding) << c.scale;
        EXPECT_EQ(s.WindowBorderSize, 0);
        // Colours are never scaled.
        EXPECT_FLOAT_EQ(s.Colors[ImGuiCol_WindowBg].x, 0.051f);
        EXPECT_FLOAT_EQ(s.Colors[ImGuiCol_ButtonHovered].y, 0.6f);
        EXPECT_FLOAT_EQ(s.Colors[ImGuiCol_CheckMark].y, 0.831f);
    }
}

TEST(Theme, FontsTakeTheScaledSizesOrFallBack) {
    const FontFiles dejavu{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};
    if (!std::filesystem::exists(dejavu.sans) || !std::filesystem::exists(dejavu.mono)) {
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    }
    ImGuiHarness imgui(1.5f, ImVec2(1600, 900), dejavu);
    EXPECT_FLOAT_EQ(imgui.fonts.ui_font->FontSize, 24);
    EXPECT_FLOAT_EQ(imgui.fonts.mono_font->FontSize, 22.5f);
    EXPECT_FLOAT_EQ(imgui.fonts.score_font->FontSize, 42);
    EXPECT_FLOAT_EQ(imgui.fonts.title_font->FontSize, 36);
    EXPECT_EQ(ImGui::GetIO().Fonts->Fonts[0], imgui.fonts.ui_font) << "the ui font is the default font";

    // Without font files: two built-in fonts at their own 13 pixels, whatever the scale; the score and
    // title fonts reuse them.
    ImGuiHarness bare(1.5f, ImVec2(1600, 900), FontFiles{"/nonexistent/sans.ttf", ""});
    EXPECT_FLOAT_EQ(bare.fonts.ui_font->FontSize, 13);
    EXPECT_NE(bare.fonts.ui_font, bare.fonts.mono_font);
    EXPECT_EQ(bare.fonts.score_font, bare.fonts.mono_font);
    EXPECT_EQ(bare.fonts.title_font, bare.fonts.ui_font);
}

}  // namespace
}  // namespace pyrelite
