// The window's geometry: column widths, the preview's fit, the CPU graph, and the theme's metrics at
// the scales a user's display gives.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bench/standard_image.h"
#include "imgui_harness.h"
#include "ui/app_ui.h"
#include "ui/cpu_usage_panel.h"
#include "ui/preview_fit.h"

namespace pyrelite {
namespace {

std::string scratch_history_path() {
    return (std::filesystem::temp_directory_path() / ("pyrelite-ui-layout-" + std::to_string(getpid()) + ".json")).string();
}

TEST(Layout, ColumnWidthsFollowTheScale) {
    struct Case {
        float scale;
        float left, right, centre;
    } cases[] = {
        // 1600 wide less 2 x 12 of window padding leaves 1576; the centre gets 1576 - 280 - 400 - 24.
        {1.0f, 280, 400, 872},
        // At 144 DPI the padding is 18: 1564 - 420 - 600 - 36.
        {1.5f, 420, 600, 508},
    };
    for (const Case& c : cases) {
        ImGuiHarness imgui(c.scale);
        AppUi app(scratch_history_path(), standard_config(1));
        app.scale = c.scale;
        app.ui_font = imgui.fonts.ui_font;
        imgui.frame([&] { app.draw(); });
        ImGuiWindow* left = imgui.child_window("##left");
        ImGuiWindow* centre = imgui.child_window("##center");
        ImGuiWindow* right = imgui.child_window("##right");
        ASSERT_TRUE(left && centre && right);
        EXPECT_EQ(left->Size.x, c.left) << "scale " << c.scale;
        EXPECT_EQ(right->Size.x, c.right) << "scale " << c.scale;
        EXPECT_EQ(centre->Size.x, c.centre) << "scale " << c.scale;
        // Side by side, the theme's item spacing apart, all reaching down to the bottom padding.
        EXPECT_EQ(centre->Pos.x, left->Pos.x + left->Size.x + 8 * c.scale);
        EXPECT_EQ(left->Pos.y + left->Size.y, right->Pos.y + right->Size.y);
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
