// The RENDER PREVIEW panel: the frame buffer shown live, scaled to fit, and the progress line and bar.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "ui/app_ui.h"
#include "ui/preview_fit.h"
#include "ui/theme.h"

namespace pyrelite {

PreviewFit fit_preview(ImVec2 avail, float aspect) {
    const float region_height = avail.y * 0.65f;
    const float box_width = avail.x - 16;
    const float box_height = region_height - 40;
    PreviewFit fit;
    if (box_width / aspect > box_height) {  // limited by the height
        fit.size = ImVec2(aspect * box_height, box_height);
    } else {
        fit.size = ImVec2(box_width, box_width / aspect);
    }
    fit.offset_x = (avail.x - fit.size.x) * 0.5f;
    return fit;
}

// Uploads what changed since the last upload: the tiles finished meanwhile, each on its own, or the
// whole frame when the texture is new or when so much is new that one large upload costs less than
// many small ones. Copies are race-free: workers keep writing other tiles, and neither side waits.
void AppUi::upload_preview() {
    const std::int32_t w = engine.frame_width(), h = engine.frame_height();
    if (w != graphics->width() || h != graphics->height()) {
        graphics->create(w, h);
        preview_whole_upload_ = true;
    }
    if (!graphics->id()) return;
    preview_copy_.resize(static_cast<std::size_t>(w) * h * 4);
    fresh_tiles_.clear();
    preview_position_ = engine.finished_tiles(preview_position_, fresh_tiles_);
    std::int64_t fresh_pixels = 0;
    for (std::int32_t index : fresh_tiles_) {
        if (static_cast<std::size_t>(index) >= preview_tiles_.size()) {
            preview_whole_upload_ = true;  // a run this panel did not start: its tiles are unknown
            break;
        }
        fresh_pixels += std::int64_t{preview_tiles_[index].width} * preview_tiles_[index].height;
    }
    if (preview_whole_upload_ || 2 * fresh_pixels > std::int64_t{w} * h) {
        engine.copy_pixels(preview_copy_.data());
        graphics->upload(preview_copy_.data());
        preview_whole_upload_ = false;
        return;
    }
    for (std::int32_t index : fresh_tiles_) {
        const Tile& t = preview_tiles_[index];
        engine.copy_pixels(preview_copy_.data(), t.x, t.y, t.width, t.height);
        graphics->upload_rect(preview_copy_.data(), t.x, t.y, t.width, t.height);
    }
}

void AppUi::draw_preview() {
    const ImVec2 avail = ImGui::GetContentRegionAvail();
    const float region_height = avail.y * 0.65f;
    draw_section_title("RENDER PREVIEW", accent_teal);

    if (preview_shows_stability_) {
        if (const StressLoop* loop = stability.loop()) upload_stability_preview(*loop);
    } else if (graphics && graphics->id()) {
        if (engine.is_running()) {
            upload_preview();
            preview_behind_ = true;
        } else if (preview_behind_) {
            // The run ended between two frames: show its last tiles too, once.
            upload_preview();
            preview_behind_ = false;
        }
    }

    if (graphics && graphics->id()) {
        const float aspect = static_cast<float>(graphics->width()) / static_cast<float>(graphics->height());
        const PreviewFit fit = fit_preview(avail, aspect);
        if (fit.offset_x > 0) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + fit.offset_x);
        ImGui::Image(graphics->id(), fit.size, ImVec2(0, 0), ImVec2(1, 1), ImVec4(1, 1, 1, 1), ImVec4(0, 0, 0, 0));
        if (preview_shows_stability_) draw_stability_overlay(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
        return;
    }

    // Before the first run: a dark box with a hint in the middle.
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const ImVec2 size(avail.x - 16, region_height - 40);
    const ImVec2 p1(p0.x + size.x, p0.y + size.y);
    draw_list->AddRectFilled(p0, p1, IM_COL32(10, 10, 10, 255), 4);
    draw_list->AddRect(p0, p1, IM_COL32(32, 32, 32, 255), 4, 0, 1);
    const char* hint = "Start a benchmark to render";
    // A narrow column (a small screen at a large scale) wraps the hint rather than cutting it off;
    // the clip keeps it inside the box all the same.
    const float wrap_width = std::max(1.0f, size.x - 2.0f * ImGui::GetFontSize());
    const ImVec2 t = ImGui::CalcTextSize(hint, nullptr, false, wrap_width);
    const ImVec4 box(p0.x, p0.y, p1.x, p1.y);
    draw_list->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(p0.x + (size.x - t.x) * 0.5f, p0.y + (size.y - t.y) * 0.5f),
                       IM_COL32(64, 64, 64, 255), hint, nullptr, wrap_width, &box);
    ImGui::Dummy(size);
}

void AppUi::draw_progress(ImFont* font) {
    ImGui::Spacing();
    ImGui::Spacing();
    if (preview_shows_stability_) {
        draw_stability_progress(font);
        return;
    }
    const bool running = engine.is_running();
    const std::int32_t done = engine.tiles_completed(), total = engine.tile_count();
    const float fraction = total != 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    // A run that has ended keeps its time: a result's own, or where a cancel or a failure left it.
    if (running) {
        const auto since = std::chrono::steady_clock::now() - engine.run_started_at();
        shown_elapsed_ = static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()) * 1e-9;
    } else if (engine.has_result()) {
        shown_elapsed_ = engine.result().time_seconds;
    }
    const double elapsed = shown_elapsed_;

    // The time left, on the line itself during a run: what a user waiting for twenty minutes wants most.
    std::optional<double> left;
    if (running && estimator_) left = estimator_->seconds_left(done, elapsed);
    if (running || fraction > 0 || run_cancelled_) {
        if (font) ImGui::PushFont(font);
        char line[128];
        std::snprintf(line, sizeof line, "%d / %d tiles  |  %.1f%%  |  %.1fs%s", done, total,
                      static_cast<double>(fraction * 100.0f), elapsed,
                      !running && run_cancelled_ ? "  |  Cancelled" : "");
        std::string text = line;
        if (running) text += left ? "  |  about " + format_duration(*left) + " left" : "  |  estimating the time left";
        ImGui::TextColored(ImVec4(0.7f, 0.7f, 0.7f, 1.0f), "%s", text.c_str());
        if (font) ImGui::PopFont();
    }

    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const float bar_width = ImGui::GetContentRegionAvail().x - 8;
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const float bar_height = 20 * scale;
    const ImVec2 p1(p0.x + bar_width, p0.y + bar_height);
    draw_list->AddRectFilled(p0, p1, IM_COL32(21, 21, 21, 255), 4);
    if (fraction > 0) {
        const float fill = bar_width * fraction;
        draw_list->AddRectFilled(p0, ImVec2(p0.x + fill, p1.y), running ? accent_teal_packed : IM_COL32(0, 160, 128, 255), 4);
        if (running) {
            // A highlight sweeping along the fill twice a second, brightest half-way.
            const float phase = static_cast<float>(std::fmod(ImGui::GetTime() * 2.0, 1.0));
            const float x0 = p0.x + phase * fill;
            const float x1 = std::fmin(x0 + 40, p0.x + fill);
            const auto alpha = static_cast<ImU32>(static_cast<int>(40 - std::fabs(phase - 0.5f) * 80));
            draw_list->AddRectFilled(ImVec2(x0, p0.y), ImVec2(x1, p1.y), (alpha << 24) | 0xFFFFFFu, 4);
        }
    }
    draw_list->AddRect(p0, p1, IM_COL32(48, 48, 48, 255), 4, 0, 1);
    ImGui::Dummy(ImVec2(bar_width, bar_height));
    // One tooltip: the time left during a run, and whether the machine may sleep meanwhile.
    std::string tip;
    if (running && estimator_) tip = left ? "About " + format_duration(*left) + " left" : "Estimating the time left...";
    if (!keep_awake_failure_.empty()) {
        if (!tip.empty()) tip += '\n';
        tip += "Could not keep the machine awake: " + keep_awake_failure_ + ".\nA run the machine sleeps through is not scored.";
    }
    draw_tooltip(tip);
}

}  // namespace pyrelite
