// The application object: everything the window shows and the state behind it. One exists, owned by
// the shell, which calls draw() once per frame between the library's new frame and its render.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <imgui.h>

#include "bench/engine.h"
#include "bench/records.h"
#include "bench/run_series.h"
#include "bench/run_verdict.h"
#include "bench/standard_image.h"
#include "bench/time_estimate.h"
#include "history/history_store.h"
#include "platform/keep_awake.h"
#include "platform/processor_count.h"
#include "sysinfo/cpu_usage_monitor.h"
#include "sysinfo/emulation.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/processor_times.h"
#include "sysinfo/system_info.h"
#include "ui/preview_texture.h"
#include "ui/stability_panel.h"

namespace pyrelite {

class AppUi {
public:
    // `run_config` is the configuration of every run the window starts, its thread count replaced by
    // the button's; the program always passes the standard benchmark. Finished runs are judged
    // against `reference`, which must outlive the object: the benchmark's own, or in tests one made
    // for a tiny image.
    // The runs of `read_only_history_path`, when given, are listed before the history's own and never
    // changed (see HistoryLocation).
    AppUi(std::string history_path, BenchmarkConfig run_config,
          const ImageReference& reference = standard_reference(), std::string read_only_history_path = {});
    AppUi(const AppUi&) = delete;
    AppUi& operator=(const AppUi&) = delete;

    // Builds the whole interface for this frame: header, then the left, centre and right columns.
    void draw();

    // The shell fills these at start-up, in this order: fonts, scale, system_info, history (loaded),
    // then the shown scores from the history's best.
    SystemInfo system_info;
    BenchmarkEngine engine;
    HistoryStore history;
    PreviewTexture* graphics = nullptr;  // null without a graphics device: no preview
    std::int32_t single_score = 0;
    std::int32_t multi_score = 0;
    ImFont* ui_font = nullptr;
    ImFont* mono_font = nullptr;
    ImFont* score_font = nullptr;
    ImFont* title_font = nullptr;
    float scale = 1.0f;
    CpuUsageMonitor cpu_monitor;
    // The processors this process may use, read once: the workers of a multi-core run and of the
    // stability test.
    UsableProcessors processors = usable_processors();
    // The stability test, started by its button under the benchmark's; never recorded, never a score.
    StabilityTest stability;

    // Whether a run or the stability test is going on: what the frame loop paces and asks about
    // before closing. Cheap, and callable between frames.
    bool work_in_progress() const { return engine.is_running() || stability.has_work_left(); }

    // The share of the machine's processor time other programs used over the half-second before
    // now, as the runner measures it before a run; nothing where it cannot be told. It is measured
    // on a thread of its own, so that no frame waits for it. Tests put in their own.
    std::function<std::optional<double>()> others_busy_share;

    // Starts a run with `threads` workers unless one is in progress, after replacing the preview
    // texture with a new one of the run's size. The machine is kept awake from there until no run is
    // in progress or due (the second run of Run Both). A run the user starts on a machine other
    // programs keep busy is warned of as the runner warns of it, until the next run starts.
    void start_benchmark(std::int32_t threads);

    // The runs a start button asked for: one, or single-core then multi-core for Run Both. Done
    // once its last run's result is taken, after a wrong image, or after Cancel.
    const RunSeries& run_series() const { return series_; }

    // The tooltip of a start button: "Last time on this machine: ...", from the history's latest run of
    // the same kind on this processor; for a multi-core run first why it uses fewer processors than the
    // machine has. Empty when there is nothing to say.
    enum class StartButton { single, multi, both };
    std::string start_button_tooltip(StartButton button) const;

    // Seconds until the interface changes without input (the undo of a deletion disappears), counted
    // from the start of the last frame; infinite when nothing is due.
    double seconds_until_redraw() const;

    // Takes a result the frames have not taken yet: a run can finish between the last frame and the
    // window's close, and its result must still be judged and recorded before the program ends.
    void take_result_left_at_close();

    // Closing the window discards a run in progress, minutes of work: the shell turns the user's
    // close request into a question, shown over the window from the next frame until it is
    // answered, or until the run ends (then nothing is lost and the window stays). "Close" confirms
    // the close; "Keep running" (or Escape) withdraws it.
    void ask_to_close();
    bool asking_to_close() const { return close_question_ != CloseQuestion::none; }
    bool close_confirmed() const { return close_confirmed_; }

    // The verdict on the last finished run, until the next run starts; empty before the first.
    const std::optional<RunVerdict>& last_verdict() const { return last_verdict_; }

private:
    // Takes the engine's finished result and judges it. A scored run replaces the shown score of its
    // type and is recorded in the history; any other changes neither and is only shown.
    const RunVerdict& take_result();
    // Starts the series of runs with these worker counts, in this order.
    void start_series(std::initializer_list<std::int32_t> thread_counts);

    void draw_left_column();
    void draw_system_info(ImFont* font);
    void draw_benchmark_panel();
    void draw_score_panel(ImFont* font);
    void draw_preview();
    void draw_progress(ImFont* font);
    void draw_history();
    void draw_undo_line();
    static constexpr double undo_seconds = 10.0;
    void upload_preview();

    void draw_verdict();
    void draw_run_warnings();

    void draw_stability_panel();
    void start_stability_test();
    void upload_stability_preview(const StressLoop& loop);
    void draw_stability_overlay(ImVec2 image_min, ImVec2 image_max);
    void draw_stability_progress(ImFont* font);
    void draw_stability_chart(ImFont* font);
    void draw_close_question();

    float facts_height_ = 0;     // the system facts' height in the last frame; 0 before the first
    float controls_height_ = 0;  // the benchmark controls' and the scores' height in the last frame
    bool compact_buttons_ = false;  // the buttons are as high as their text needs, not the design's
    float button_saving_ = 0;       // what compact buttons saved, or would have saved, in the last frame
    BenchmarkConfig run_config_;
    ImageReference reference_;
    BenchmarkConfig started_config_{};  // the configuration of the latest run started
    RunSeries series_;                  // the runs the latest start button asked for
    std::optional<RunVerdict> last_verdict_;
    // Whether an emulator runs this program (its runs then have no score), and what disturbed the
    // latest run (stolen time, throttling), read around it and noted beside the score.
    Emulation emulation_ = read_emulation();
    RunConditionsMeter run_conditions_;
    std::optional<RunConditions> last_conditions_;
    OthersLoadWatch others_load_;
    enum class CloseQuestion { none, to_open, open };
    CloseQuestion close_question_ = CloseQuestion::none;
    bool close_confirmed_ = false;
    std::vector<std::string> run_warnings_;  // what slows the latest run the user started
    // The last deleted run, offered back for a while: one click on X is easily one too many, and the
    // rows renumber after it, so a second click on the same spot would delete another run.
    struct DeletedRun {
        HistoryEntry entry;
        std::size_t index = 0;
        double offered_until = 0;  // in the library's frame time
    };
    std::optional<DeletedRun> deleted_run_;
    // The lines under the history table (each type's median, the runs not counted), worked out again
    // only when the history changes: a history of a hundred thousand runs must not cost every frame.
    std::vector<std::string> history_lines_;
    std::optional<std::uint64_t> history_lines_revision_;
    std::optional<TimeLeftEstimator> estimator_;  // for the latest run started
    double shown_elapsed_ = 0;  // the latest run's time: kept on the progress line once it has ended
    bool run_cancelled_ = false;  // the latest run ended by Cancel, without a result
    std::vector<std::uint8_t> preview_copy_;  // the frame as uploaded; reused, so uploads allocate nothing
    bool preview_behind_ = false;             // tiles may have finished since the last upload
    bool preview_whole_upload_ = false;       // the texture is new: upload the whole frame first
    std::vector<Tile> preview_tiles_;         // the latest run's tiles, for their rectangles
    std::int32_t preview_position_ = 0;       // how many finished tiles have been uploaded
    std::vector<std::int32_t> fresh_tiles_;   // reused: the tiles finished since the last upload
    std::int32_t stability_minutes_ = StabilityTest::duration_choices[0];  // the duration chosen
    // The preview, progress line and chart show the stability test, from its start until a run starts.
    bool preview_shows_stability_ = false;
    std::vector<std::int64_t> stability_seen_checks_;  // per tile: how many of its checks are uploaded
    std::vector<std::int32_t> stability_fresh_tiles_;  // the tiles checked since the frame before
    // Taken and released on the interface thread, as Windows requires.
    std::unique_ptr<KeepAwake> keep_awake_;
    std::string keep_awake_failure_;  // why the latest run could not keep the machine awake; shown on the progress bar
};

// The widths of the three columns in a content region `available` pixels wide: 280 and 400 times
// the scale at the sides, the rest in the centre, which keeps at least a third of the width.
struct ColumnWidths {
    float left, centre, right;
};
ColumnWidths column_widths(float available, float scale);

// The title of a panel in `color`, then a separator line.
void draw_section_title(const char* title, const ImVec4& color);

// `text` as the tooltip of the last item while the mouse is over it; nothing when `text` is empty.
void draw_tooltip(const std::string& text);

}  // namespace pyrelite
