// The stability test: its control under the benchmark buttons, its progress under the preview, the
// chart of its tile rate and its verdict.
#include "ui/stability_panel.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <set>

#include "bench/standard_image.h"
#include "bench/stress_verdict.h"
#include "bench/worker_count.h"
#include "platform/processor_count.h"
#include "sysinfo/benchmark_environment.h"
#include "ui/app_ui.h"
#include "ui/cpu_usage_panel.h"
#include "ui/theme.h"

namespace pyrelite {

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

const ImVec4 stability_blue{0.25f, 0.3f, 0.6f, 1.0f};  // the test's button: not to be taken for a benchmark's
const ImVec4 pass_green{0.35f, 0.85f, 0.45f, 1.0f};
const ImVec4 quiet_grey{0.6f, 0.6f, 0.6f, 1.0f};

std::string fail_text(const TileMismatch& m) {
    return "FAIL: tile " + std::to_string(m.tile) + " differed on " + mismatch_processor_text(m) + " at " +
           minutes_and_seconds(m.seconds) + " \u2014 this machine computes wrong results under load";
}

}  // namespace

std::string group_thousands(std::int64_t value) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), " ");
    return value < 0 ? "-" + digits : digits;
}

std::string minutes_and_seconds(double seconds) {
    const auto whole = static_cast<std::int64_t>(std::max(0.0, seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(whole / 60), static_cast<long long>(whole % 60));
    return text;
}

void StabilityTest::start(std::int32_t minutes, std::int32_t processors) {
    if (running()) return;
    loop_.reset();
    rates_.reset();
    state_ = State::running;
    stop_requested_ = cancelled_ = false;
    duration_ = test_duration.count() > 0 ? test_duration : Clock::duration(std::chrono::minutes(minutes));
    sample_interval_ = test_duration.count() > 0 ? test_duration / 10 : Clock::duration(std::chrono::minutes(1));
    ended_after_ = 0;
    tiles_checked_ = errors_ = 0;
    mismatches_.clear();
    minutes_.clear();
    failure_.clear();
    verdict_.clear();
    StressConfig config = settings;
    config.workers = std::max(processors, 1);
    config.processors = config.workers;
    config.duration = duration_;
    started_at_ = Clock::now();
    try {
        loop_ = std::make_unique<StressLoop>(std::move(config));
        started_at_ = loop_->started_at();
        rates_.emplace(started_at_, sample_interval_);
    } catch (const std::exception& error) {
        failure_ = error.what();
        finish();
    }
}

void StabilityTest::cancel() {
    if (!running()) return;
    cancelled_ = true;
    stop_requested_ = true;
    loop_->stop();
}

bool StabilityTest::has_work_left() const {
    if (!running()) return false;
    // The time can run out between two frames: the loop then ends by itself, and its end is seen here
    // before the next frame's update() makes it official.
    return !((stop_requested_ || loop_->time_is_up()) && loop_->tiles_in_progress() == 0);
}

double StabilityTest::elapsed_seconds() const { return running() ? seconds_since(started_at_) : ended_after_; }

void StabilityTest::update() {
    if (!running()) return;
    for (const TileMismatch& m : loop_->take_new_mismatches()) mismatches_.push_back(m);
    tiles_checked_ = loop_->tiles_checked();
    errors_ = loop_->mismatch_count();

    // One point per full interval, as many as the chart has room for.
    const auto points = static_cast<std::size_t>(duration_ / sample_interval_);
    if (const Clock::time_point now = Clock::now(); minutes_.size() < points && rates_->due(now)) {
        const RateSample rate = rates_->take(now, tiles_checked_);
        StabilityMinute minute;
        minute.tiles_per_second = rate.tiles_per_second;
        minute.relative_rate = rate.relative_rate.value_or(0);
        if (read_sensors) minute.sensors = read_sensors();
        minutes_.push_back(minute);
    }

    if (const std::string failure = loop_->failure(); !failure.empty() && failure_.empty()) failure_ = failure;
    if (!stop_requested_ && (loop_->time_is_up() || !failure_.empty())) {
        loop_->stop();
        stop_requested_ = true;
    }
    // No tile begins after the stop: once none is in progress, the workers are ending.
    if (stop_requested_ && loop_->tiles_in_progress() == 0) finish();
}

void StabilityTest::finish() {
    if (loop_) {
        loop_->wait();
        for (const TileMismatch& m : loop_->take_new_mismatches()) mismatches_.push_back(m);
        tiles_checked_ = loop_->tiles_checked();
        errors_ = loop_->mismatch_count();
        ended_after_ = seconds_since(started_at_);
        // The loop stays, stopped, until the next test: the preview still copies its last tiles.
    }
    switch (judge_stress({tiles_checked_, errors_, cancelled_, !failure_.empty()})) {
        case StressVerdict::fail:
            state_ = State::failed;
            verdict_ = fail_text(mismatches_.front());  // every wrong tile counted has been taken
            break;
        case StressVerdict::cancelled:
            state_ = State::cancelled;
            verdict_ = "Cancelled after " + group_thousands(tiles_checked_) +
                       " tiles, none wrong so far. A test cut short is no pass.";
            break;
        case StressVerdict::error:
            state_ = State::stopped;
            verdict_ = std::string(loop_ ? "The stability test stopped: " : "The stability test could not start: ") +
                       failure_ + ".";
            break;
        case StressVerdict::nothing_checked:
            state_ = State::stopped;
            verdict_ = "NOTHING CHECKED: the test ended before its first tile was finished, so it proves nothing.";
            break;
        case StressVerdict::pass:
            state_ = State::passed;
            verdict_ =
                "PASS: " + group_thousands(tiles_checked_) + " tiles, every one matched the reference bit for bit";
            break;
    }
}

// Under the benchmark buttons: the test's button and its three durations, styled as those buttons are.
// Disabled while a run is in progress or due, and while the test itself runs (Cancel stops it).
void AppUi::draw_stability_panel() {
    const bool blocked = engine.is_running() || engine.has_result() || !series_.done() || stability.running();
    // In a column too low for the design, the durations are as high as their text and follow the
    // button without the extra space.
    const ImGuiStyle& style = ImGui::GetStyle();
    const float compact = ImGui::GetFrameHeight();
    button_saving_ += 35 * scale - compact + 2 * style.FramePadding.y + style.ItemSpacing.y;
    if (!compact_buttons_) ImGui::Spacing();
    ImGui::BeginDisabled(blocked);
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::PushStyleColor(ImGuiCol_Button, stability_blue);
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.31f, 0.38f, 0.75f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, ImVec4(0.38f, 0.46f, 0.9f, 1.0f));
    if (ImGui::Button("  Stability Test  ", ImVec2(width, compact_buttons_ ? compact : 35 * scale))) start_stability_test();
    ImGui::PopStyleColor(3);
    draw_tooltip(blocked ? std::string()
                         : "Renders and checks standard tiles on all " + std::to_string(default_workers(processors)) +
                               " logical processors for " + std::to_string(stability_minutes_) +
                               " minutes: a machine that computes a wrong tile under load is not stable. Not a score.");

    // The durations as a row of three buttons, the chosen one in the test's colour.
    if (compact_buttons_) ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(style.FramePadding.x, 0));
    const float spacing = style.ItemSpacing.x;
    const float choice_width = (width - 2 * spacing) / 3;
    for (const std::int32_t minutes : StabilityTest::duration_choices) {
        if (minutes != StabilityTest::duration_choices[0]) ImGui::SameLine();
        const bool chosen = minutes == stability_minutes_;
        if (chosen) ImGui::PushStyleColor(ImGuiCol_Button, stability_blue);
        char label[32];
        std::snprintf(label, sizeof label, "%d min##stability", minutes);
        if (ImGui::Button(label, ImVec2(choice_width, 0))) stability_minutes_ = minutes;
        if (chosen) ImGui::PopStyleColor();
    }
    if (compact_buttons_) ImGui::PopStyleVar();
    ImGui::EndDisabled();
}

void AppUi::start_stability_test() {
    if (engine.is_running() || engine.has_result() || !series_.done() || stability.running()) return;
    if (!keep_awake_) {
        keep_awake_ = std::make_unique<KeepAwake>();
        keep_awake_failure_ = keep_awake_->failure();
    }
    preview_shows_stability_ = true;
    // Measured again, in words for a test: a warning of the last run's would say a score will be lower.
    BenchmarkEnvironment environment;
    environment.logical_threads = logical_processor_count();
    environment.others_busy_share = others_busy_share ? others_busy_share() : std::nullopt;
    run_warnings_ = environment_warnings(environment, WarnedOf::stability_test);
    stability_seen_checks_.assign(standard_tile_digests().size(), 0);
    stability_fresh_tiles_.clear();
    if (graphics) {
        const BenchmarkConfig standard = standard_config(1);
        graphics->create(standard.width, standard.height);
        preview_copy_.assign(std::size_t{4} * static_cast<std::size_t>(standard.width) * standard.height, 0);
        if (graphics->id()) graphics->upload(preview_copy_.data());
    }
    stability.start(stability_minutes_, default_workers(processors));
}

// The tiles checked since the last frame, each copied whole into the texture; they are outlined in
// the image until the next frame.
void AppUi::upload_stability_preview(const StressLoop& loop) {
    stability_fresh_tiles_.clear();
    const std::span<const GoldenTile> tiles = standard_tile_digests();
    for (const GoldenTile& tile : tiles) {
        const std::int64_t checks = loop.times_checked(tile.index);
        if (checks == stability_seen_checks_[static_cast<std::size_t>(tile.index)]) continue;
        stability_seen_checks_[static_cast<std::size_t>(tile.index)] = checks;
        stability_fresh_tiles_.push_back(tile.index);
        if (!graphics || !graphics->id() || graphics->width() != standard_config(1).width) continue;
        loop.copy_pixels(preview_copy_.data(), tile.x, tile.y, tile.width, tile.height);
        graphics->upload_rect(preview_copy_.data(), tile.x, tile.y, tile.width, tile.height);
    }
}

// Over the image: the tiles just checked in a thin teal line while the test runs, and every tile that
// differed from the reference in red.
void AppUi::draw_stability_overlay(ImVec2 image_min, ImVec2 image_max) {
    const BenchmarkConfig standard = standard_config(1);
    const float sx = (image_max.x - image_min.x) / static_cast<float>(standard.width);
    const float sy = (image_max.y - image_min.y) / static_cast<float>(standard.height);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const auto outline = [&](std::int32_t index, ImU32 colour, float thickness) {
        const GoldenTile& t = standard_tile_digests()[static_cast<std::size_t>(index)];
        draw_list->AddRect(ImVec2(image_min.x + sx * static_cast<float>(t.x), image_min.y + sy * static_cast<float>(t.y)),
                           ImVec2(image_min.x + sx * static_cast<float>(t.x + t.width),
                                  image_min.y + sy * static_cast<float>(t.y + t.height)),
                           colour, 0, 0, thickness);
    };
    if (stability.running()) {
        for (const std::int32_t index : stability_fresh_tiles_) outline(index, IM_COL32(0, 212, 170, 160), 1);
    }
    std::set<std::int32_t> wrong;
    for (const TileMismatch& m : stability.mismatches()) wrong.insert(m.tile);
    for (const std::int32_t index : wrong) outline(index, ImGui::ColorConvertFloat4ToU32(warning_red), 2 * scale);
}

// The progress line of the test, its bar (the share of its time gone) and, once it has ended, its verdict.
void AppUi::draw_stability_progress(ImFont* font) {
    const bool running = stability.running();
    const double elapsed = stability.elapsed_seconds(), total = stability.duration_seconds();
    const std::int64_t errors = stability.errors();
    std::string line = minutes_and_seconds(elapsed) + " elapsed  |  ";
    if (running) line += minutes_and_seconds(std::max(0.0, total - elapsed)) + " left  |  ";
    line += group_thousands(stability.tiles_checked()) + " tiles checked  |  " + group_thousands(errors) +
            (errors == 1 ? " error" : " errors");
    if (stability.state() == StabilityTest::State::cancelled) line += "  |  Cancelled";
    if (font) ImGui::PushFont(font);
    ImGui::TextColored(errors > 0 ? warning_red : ImVec4(0.7f, 0.7f, 0.7f, 1.0f), "%s", line.c_str());
    if (font) ImGui::PopFont();

    const float fraction = total > 0 ? static_cast<float>(std::min(1.0, elapsed / total)) : 0.0f;
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    const float bar_width = ImGui::GetContentRegionAvail().x - 8;
    const float bar_height = 20 * scale;
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const ImVec2 p1(p0.x + bar_width, p0.y + bar_height);
    draw_list->AddRectFilled(p0, p1, IM_COL32(21, 21, 21, 255), 4);
    if (fraction > 0) {
        const ImU32 fill = errors > 0 ? ImGui::ColorConvertFloat4ToU32(warning_red)
                           : running  ? ImGui::ColorConvertFloat4ToU32(stability_blue)
                                      : IM_COL32(60, 70, 130, 255);
        draw_list->AddRectFilled(p0, ImVec2(p0.x + bar_width * fraction, p1.y), fill, 4);
    }
    draw_list->AddRect(p0, p1, IM_COL32(48, 48, 48, 255), 4, 0, 1);
    ImGui::Dummy(ImVec2(bar_width, bar_height));
    if (!keep_awake_failure_.empty() && running) {
        draw_tooltip("Could not keep the machine awake: " + keep_awake_failure_ + ".");
    }

    if (stability.verdict().empty()) return;
    ImGui::Spacing();
    const StabilityTest::State state = stability.state();
    const ImVec4 colour = state == StabilityTest::State::passed      ? pass_green
                          : state == StabilityTest::State::cancelled ? quiet_grey
                                                                     : warning_red;
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", stability.verdict().c_str());
    if (errors > 1) ImGui::TextWrapped("%s tiles differed in all.", group_thousands(errors).c_str());
    ImGui::PopStyleColor();
}

// The tile rate of each minute against the first minute's: a line that falls is a processor slowing
// down, most often from heat. The latest clock and hottest temperature beside it, where the machine
// tells them.
void AppUi::draw_stability_chart(ImFont* font) {
    const std::vector<StabilityMinute>& minutes = stability.minutes();
    ImGui::Spacing();
    ImGui::PushStyleColor(ImGuiCol_Text, accent_teal);
    ImGui::TextUnformatted("TILE RATE");
    ImGui::PopStyleColor();
    std::string reading;
    char text[64];
    if (!minutes.empty()) {
        const StabilityMinute& last = minutes.back();
        std::snprintf(text, sizeof text, "%.0f%% of the first minute", 100.0 * last.relative_rate);
        reading = text;
        if (last.sensors.average_clock_mhz) {
            std::snprintf(text, sizeof text, "  %.0f MHz", *last.sensors.average_clock_mhz);
            reading += text;
        }
        if (last.sensors.hottest_celsius) {
            std::snprintf(text, sizeof text, "  %.0f \u00b0C", *last.sensors.hottest_celsius);
            reading += text;
        }
    }
    if (!reading.empty()) {
        ImGui::SameLine(0, -1);
        if (font) ImGui::PushFont(font);
        ImGui::TextColored(ImVec4(0.7f, 0.7f, 0.7f, 1.0f), "%s", reading.c_str());
        if (font) ImGui::PopFont();
    }
    ImGui::Separator();

    // The rest of the column, as the utilisation graph it replaces takes it.
    const ImVec2 size = cpu_graph_size(ImGui::GetContentRegionAvail());
    const float w = size.x, h = size.y;
    const ImVec2 p0 = ImGui::GetCursorScreenPos();
    const ImVec2 p1(p0.x + w, p0.y + h);
    ImDrawList* draw_list = ImGui::GetWindowDrawList();
    draw_list->AddRectFilled(p0, p1, IM_COL32(10, 10, 10, 255), 4);
    // The first minute's rate at two thirds of the height: room above for a rate that rises.
    double top = 1.5;
    for (const StabilityMinute& m : minutes) top = std::max(top, m.relative_rate * 1.1);
    const auto y_of = [&](double relative) { return p1.y - static_cast<float>(relative / top) * h; };
    draw_list->AddLine(ImVec2(p0.x, y_of(1.0)), ImVec2(p1.x, y_of(1.0)), IM_COL32(40, 40, 40, 255), 1);
    draw_list->AddText(ImVec2(p0.x + 4, y_of(1.0) + 2), IM_COL32(64, 64, 64, 255), "100%");
    const double points = std::max(1.0, stability.duration_seconds() /
                                            std::chrono::duration<double>(stability.sample_interval()).count());
    const auto x_of = [&](std::size_t k) { return p0.x + w * static_cast<float>((static_cast<double>(k) + 1) / points); };
    for (std::size_t k = 0; k < minutes.size(); ++k) {
        const ImVec2 at(x_of(k), y_of(minutes[k].relative_rate));
        if (k > 0) draw_list->AddLine(ImVec2(x_of(k - 1), y_of(minutes[k - 1].relative_rate)), at, accent_teal_packed, 1.5f);
        draw_list->AddCircleFilled(at, 2.5f * scale, accent_teal_packed);
    }
    if (minutes.empty()) {
        const char* hint = "The first minute sets the mark";
        const ImVec2 t = ImGui::CalcTextSize(hint);
        draw_list->AddText(ImVec2(p0.x + (w - t.x) * 0.5f, p0.y + (h - t.y) * 0.5f), IM_COL32(64, 64, 64, 255), hint);
    }
    draw_list->AddRect(p0, p1, IM_COL32(32, 32, 32, 255), 4, 0, 1);
    ImGui::Dummy(ImVec2(w, h));
}

}  // namespace pyrelite
