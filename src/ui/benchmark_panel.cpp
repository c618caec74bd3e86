// The BENCHMARK panel: the start buttons, Run Both, Cancel, and the taking of finished results.
#include <algorithm>
#include <cstdio>
#include <optional>

#include "bench/worker_count.h"
#include "history/history_entry.h"
#include "history/past_runs.h"
#include "platform/processor_count.h"
#include "sysinfo/benchmark_environment.h"
#include "sysinfo/system_info_text.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

void AppUi::start_benchmark(std::int32_t threads) {
    if (engine.is_running() || stability.running()) return;
    BenchmarkConfig config = run_config_;
    config.threads = threads;
    if (graphics) graphics->create(config.width, config.height);
    if (!keep_awake_) {
        keep_awake_ = std::make_unique<KeepAwake>();
        keep_awake_failure_ = keep_awake_->failure();
    }
    run_conditions_.begin();
    preview_shows_stability_ = false;
    if (series_.done() || series_.runs_finished() == 0) {  // not the second run of Run Both
        // Other programs' load only: the governor the runner also names would be said before nearly
        // every run on a desktop, and so be read by no one.
        BenchmarkEnvironment environment;
        environment.logical_threads = logical_processor_count();
        environment.others_busy_share = others_busy_share ? others_busy_share() : std::nullopt;
        run_warnings_ = environment_warnings(environment);
    }
    engine.start(config);
    started_config_ = config;
    estimator_.emplace(config);
    shown_elapsed_ = 0;
    run_cancelled_ = false;
    last_verdict_.reset();
    last_conditions_.reset();
    preview_tiles_ = build_tiles(config.width, config.height, config.tile_size);
    preview_position_ = 0;
    preview_whole_upload_ = true;
}

void AppUi::start_series(std::initializer_list<std::int32_t> thread_counts) {
    if (engine.is_running() || stability.running()) return;
    std::vector<BenchmarkConfig> configs;
    for (const std::int32_t threads : thread_counts) {
        configs.push_back(run_config_);
        configs.back().threads = threads;
    }
    series_ = RunSeries(std::move(configs));
    start_benchmark(series_.next().threads);
}

const RunVerdict& AppUi::take_result() {
    const BenchmarkResult result = engine.result();
    engine.clear_result();
    shown_elapsed_ = result.time_seconds;
    run_cancelled_ = false;  // a Cancel that came too late: the run had already finished
    // The run has ended: no worker writes the frame buffer any more.
    const std::span<const std::uint8_t> frame(
        engine.pixels(), std::size_t{4} * static_cast<std::size_t>(engine.frame_width()) * engine.frame_height());
    last_conditions_ = run_conditions_.finish(result.time_seconds);
    const std::string emulated_on = emulation_.emulated ? emulation_.machine : std::string();
    const FinishedRun run{started_config_, result, frame, {}, system_info.cpu_name, emulated_on};
    last_verdict_ = judge_run(run, reference_);
    if (const std::optional<HistoryEntry> entry = history_entry_of(run, *last_verdict_)) {
        (result.type == RunType::single ? single_score : multi_score) = result.score;
        history.add(*entry);
        deleted_run_.reset();  // the list has changed: an undo now could put the run in the wrong place
    }
    return *last_verdict_;
}

void AppUi::take_result_left_at_close() {
    if (engine.is_running() || !engine.has_result()) return;
    take_result();
    series_.cancel();  // no further run is started when the window is closing
}

std::string AppUi::start_button_tooltip(StartButton button) const {
    const bool single = button != StartButton::multi, multi = button != StartButton::single;
    std::vector<std::string> took;
    // Each time is named by its type when both are shown.
    const auto add = [&](RunType type, std::int32_t threads) {
        if (const auto last = latest_run_like(history.entries(), type, threads, system_info.cpu_name)) {
            took.push_back((single && multi ? std::string(display_name(type)) + " " : std::string()) +
                           format_duration(last->time_seconds));
        }
    };
    if (single) add(RunType::single, 1);
    if (multi) add(RunType::multi, default_workers(processors));
    std::string text = multi ? usable_processors_notice(processors) : std::string();
    if (!text.empty()) text += '\n';
    if (took.empty()) {
        // No run of this kind on this machine yet: what a run takes elsewhere, and that it varies.
        if (single) text += "A single-core run takes about 20 minutes on a 2 GHz server core, less on a faster one";
        if (multi) {
            text += single ? "; a multi-core run takes about that divided by the number of cores"
                           : "A multi-core run takes about 20 minutes on a 2 GHz server core divided by the number "
                             "of cores";
        }
        return text + ". Nothing else should run meanwhile.";
    }
    text += "Last time on this machine: " + took[0];
    if (took.size() > 1) text += ", " + took[1];
    return text;
}

void AppUi::draw_benchmark_panel() {
    const bool running = engine.is_running();
    if (running) run_conditions_.sample();
    const bool testing = stability.running();

    ImGui::Spacing();
    draw_section_title("BENCHMARK", accent_orange);
    ImGui::Spacing();

    // At most one result a frame. The score and history panels, drawn after this one, show it at once.
    // The series starts its next run in the same frame; a wrong image (a machine that computes wrong
    // images gets no further run: its time would mean nothing) or a cancel has ended it.
    if (!running && engine.has_result()) {
        const RunVerdict& verdict = take_result();
        if (!series_.done()) {
            series_.finished(verdict);
            if (!series_.done()) start_benchmark(series_.next().threads);
        }
    }
    // Run Both has started its second run by now, and a result that arrived since the checks above
    // is taken next frame: the machine may sleep again only when nothing is left to run or take.
    if (!engine.is_running() && !engine.has_result() && !stability.running()) keep_awake_.reset();

    ImGui::BeginDisabled(running || testing);
    const float button_width = ImGui::GetContentRegionAvail().x;
    // The design's heights, or in a column too low for them, the height the label needs.
    const float compact = ImGui::GetFrameHeight();
    const float start_height = compact_buttons_ ? compact : 35 * scale;
    const float cancel_height = compact_buttons_ ? compact : 30 * scale;
    button_saving_ = 3 * (35 * scale - compact) + (running || testing ? 30 * scale - compact : 0);
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.0f, 0.5f, 0.4f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.0f, 0.65f, 0.52f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.0f, 0.75f, 0.6f, 1.0f));
    if (ImGui::Button("  Single-Core  ", ImVec2(button_width, start_height)) && !engine.is_running()) start_series({1});
    draw_tooltip(start_button_tooltip(StartButton::single));
    const std::int32_t workers = default_workers(processors);
    char multi_label[64];
    if (processors.limited()) {
        std::snprintf(multi_label, sizeof multi_label, "  Multi-Core (%dT of %d)  ", workers, processors.machine);
    } else {
        std::snprintf(multi_label, sizeof multi_label, "  Multi-Core (%dT)  ", workers);
    }
    if (ImGui::Button(multi_label, ImVec2(button_width, start_height))) start_series({workers});
    draw_tooltip(start_button_tooltip(StartButton::multi));
    ImGui::PopStyleColor(3);

    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.6f, 0.25f, 0.1f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.75f, 0.32f, 0.12f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.9f, 0.4f, 0.15f, 1.0f));
    if (ImGui::Button("  Run Both  ", ImVec2(button_width, start_height))) start_series({1, workers});
    draw_tooltip(start_button_tooltip(StartButton::both));
    ImGui::PopStyleColor(3);
    ImGui::EndDisabled();
    // The stability test below, then Cancel, for a run or the test: the controls stay where they are
    // whatever is in progress.
    draw_stability_panel();

    if (running || testing) {
        ImGui::Spacing();
        if (ImGui::Button("  Cancel  ", ImVec2(button_width, cancel_height))) {
            if (testing) {
                stability.cancel();
            } else {
                engine.cancel();
                run_cancelled_ = true;
                series_.cancel();
            }
        }
    }
    draw_run_warnings();
}

// Under the buttons, in the colour of what must not be overlooked, until the next run starts.
void AppUi::draw_run_warnings() {
    if (run_warnings_.empty()) return;
    ImGui::Spacing();
    ImGui::PushStyleColor(ImGuiCol_Text, warning_red);
    for (const std::string& warning : run_warnings_) ImGui::TextWrapped("Warning: %s.", warning.c_str());
    ImGui::PopStyleColor();
}

}  // namespace pyrelite
