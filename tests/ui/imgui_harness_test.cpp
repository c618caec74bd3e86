// The harness's own promise, which every text check of the panels' tests leans on: a frame's text is
// all of it, whatever windows the frame opened on the way.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <functional>
#include <string>

#include "imgui_harness.h"

namespace pyrelite {
namespace {

constexpr ImGuiWindowFlags fixed_window = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                          ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings;

// A window with a button and lines before and after it, as the panels draw theirs; `tooltip` draws
// what the button shows while hovered.
class HarnessText : public ::testing::Test {
protected:
    void draw_window(const std::function<void()>& tooltip, const std::function<void()>& after = {}) {
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(400, 300));
        ImGui::Begin("##window", nullptr, fixed_window);
        ImGui::TextUnformatted("a line before the button");
        ImGui::Button("the button");
        button_ = ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        if (ImGui::IsItemHovered()) tooltip();
        ImGui::TextUnformatted("a line after the button");
        if (after) after();
        ImGui::End();
    }

    // The mouse over the button, and frames until the library reports it hovered.
    void hover_button(const std::function<void()>& body) {
        imgui_.quiet_frame(body);
        imgui_.move_mouse(button_.GetCenter());
        imgui_.quiet_frame(body);
        imgui_.quiet_frame(body);
    }

    ImGuiHarness imgui_;
    ImRect button_;
};

TEST_F(HarnessText, TextAfterATooltipIsLogged) {
    for (const bool begun : {false, true}) {
        SCOPED_TRACE(begun ? "BeginTooltip" : "SetTooltip");
        const auto body = [&] {
            draw_window([&] {
                if (begun) {
                    ImGui::BeginTooltip();
                    ImGui::TextUnformatted("the tooltip");
                    ImGui::EndTooltip();
                } else {
                    ImGui::SetTooltip("%s", "the tooltip");
                }
            });
        };
        hover_button(body);
        const std::string text = imgui_.frame(body);
        for (const char* line : {"a line before the button", "the tooltip", "a line after the button"}) {
            EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
        }
    }
}

// A popup ends the log as a tooltip does, and so does the end of the window, before the windows drawn
// after it.
TEST_F(HarnessText, TextAfterAPopupAndInTheWindowsAfterTheFirstIsLogged) {
    bool open = false;
    const auto body = [&] {
        draw_window([] {},
                    [&] {
                        if (open) ImGui::OpenPopup("##popup");
                        open = false;
                        if (ImGui::BeginPopupModal("##popup", nullptr, ImGuiWindowFlags_NoTitleBar)) {
                            ImGui::TextUnformatted("the popup");
                            ImGui::EndPopup();
                        }
                        ImGui::TextUnformatted("a line after the popup");
                    });
        ImGui::SetNextWindowPos(ImVec2(0, 400));
        ImGui::Begin("##next", nullptr, fixed_window);
        ImGui::TextUnformatted("the next window");
        ImGui::End();
    };
    imgui_.quiet_frame(body);  // the windows first, as the library wants them before a modal
    open = true;
    imgui_.quiet_frame(body);  // opens the popup
    const std::string text = imgui_.frame(body);
    for (const char* line : {"a line before the button", "the popup", "a line after the popup", "the next window"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }
}

// A tooltip drawn through a call the harness does not follow (SetTooltipV ends its window inside the
// library) fails the test, rather than leaving the text after it out unnoticed.
TEST_F(HarnessText, AWindowThatEndsTheLogUnfollowedFailsTheFrame) {
    const auto set_tooltip_v = [](const char* fmt, ...) {
        std::va_list args;
        va_start(args, fmt);
        ImGui::SetTooltipV(fmt, args);
        va_end(args);
    };
    const auto body = [&] { draw_window([&] { set_tooltip_v("%s", "the tooltip"); }); };
    hover_button(body);
    EXPECT_NONFATAL_FAILURE(imgui_.frame(body), "ended the text log");
}

}  // namespace
}  // namespace pyrelite
