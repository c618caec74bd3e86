// The BENCHMARK panel: the start buttons, Run Both, Cancel, and the taking of finished results.
#include <algorithm>
#include <cstdio>

#include "platform/processor_count.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

void AppUi::start_benchmark(std::int32_t threads) {
    if (engine.is_running()) return;
    BenchmarkConfig config = run_config_;
    config.threads = threads;
    if (graphics) graphics->create(config.width, config.height);
    engine.start(config);
    started_config_ = config;
    last_verdict_.reset();
    preview_tiles_ = build_tiles(config.width, config.height, config.tile_size);
    preview_position_ = 0;
    preview_whole_upload_ = true;
}

const RunVerdict& AppUi::take_result(ResultKind kind) {
    const BenchmarkResult result = engine.result();
    engine.clear_result();
    // The run has ended: no worker writes the frame buffer any more.
    const std::span<const std::uint8_t> frame(
        engine.pixels(), std::size_t{4} * static_cast<std::size_t>(engine.frame_width()) * engine.frame_height());
    last_verdict_ = judge_run(FinishedRun{started_config_, result, frame, {}, system_info.cpu_name}, reference_);
    if (last_verdict_->entry) {
        switch (kind) {
            case ResultKind::single: single_score = result.score; break;
            case ResultKind::multi: multi_score = result.score; break;
            case ResultKind::by_type: (result.type == "single" ? single_score : multi_score) = result.score; break;
        }
        history.add(*last_verdict_->entry);
    }
    return *last_verdict_;
}

void AppUi::draw_benchmark_panel() {
    const bool running = engine.is_running();

    ImGui::Spacing();
    draw_section_title("BENCHMARK", accent_orange);
    ImGui::Spacing();

    // At most one result a frame. The score and history panels, drawn after this one, show it at once.
    if (run_both_pending && !running) {
        if (!run_both_second_stage) {
            if (engine.has_result()) {
                if (take_result(ResultKind::single).wrong_image()) {
                    // A machine that computes wrong images gets no second run: its time would mean nothing.
                    run_both_pending = false;
                } else {
                    run_both_second_stage = true;
                    start_benchmark(logical_processor_count());
                }
            }
        } else if (engine.has_result()) {
            take_result(ResultKind::multi);
            run_both_pending = false;
            run_both_second_stage = false;
        }
    } else if (!run_both_pending && !running && engine.has_result()) {
        take_result(ResultKind::by_type);
    }

    ImGui::BeginDisabled(running);
    const float button_width = ImGui::GetContentRegionAvail().x;
    // The design's heights, or in a column too low for them, the height the label needs.
    const float compact = ImGui::GetFrameHeight();
    const float start_height = compact_buttons_ ? compact : 35 * scale;
    const float cancel_height = compact_buttons_ ? compact : 30 * scale;
    button_saving_ = 3 * (35 * scale - compact) + (running ? 30 * scale - compact : 0);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.5f, 0.4f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.0f, 0.65f, 0.52f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.0f, 0.75f, 0.6f, 1.0f));
    if (ImGui::Button("  Single-Core  ", ImVec2(button_width, start_height)) && !engine.is_running()) start_benchmark(1);
    char multi_label[64];
    std::snprintf(multi_label, sizeof multi_label, "  Multi-Core (%dT)  ", logical_processor_count());
    if (ImGui::Button(multi_label, ImVec2(button_width, start_height))) start_benchmark(logical_processor_count());
    ImGui::PopStyleColor(3);

    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.6f, 0.25f, 0.1f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.75f, 0.32f, 0.12f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.9f, 0.4f, 0.15f, 1.0f));
    if (ImGui::Button("  Run Both  ", ImVec2(button_width, start_height))) {
        run_both_pending = true;
        run_both_second_stage = false;
        start_benchmark(1);
    }
    ImGui::PopStyleColor(3);
    ImGui::EndDisabled();

    if (running) {
        ImGui::Spacing();
        if (ImGui::Button("  Cancel  ", ImVec2(button_width, cancel_height))) {
            engine.cancel();
            run_both_pending = false;
        }
    }
}

}  // namespace pyrelite
