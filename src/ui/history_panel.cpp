// The RESULTS HISTORY panel: every recorded run, newest first, each with a button that deletes it.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "history/history_series.h"
#include "ui/app_ui.h"
#include "ui/theme.h"

namespace pyrelite {

namespace {

// Runs of other versions are drawn at this fraction of the usual opacity: listed, but plainly apart
// from the runs whose scores this version's compare with.
constexpr float other_version_alpha = 0.45f;

// The version mark of a run of another version, short enough for the cell: a version longer than any
// real one (only a hand-edited file holds one) is cut, at a character's start.
std::string version_mark(const HistoryEntry& entry) {
    constexpr std::size_t longest = 8;
    std::string mark = version_label(entry);
    if (mark.size() <= longest) return mark;
    std::size_t cut = longest - 2;
    while (cut > 0 && (static_cast<unsigned char>(mark[cut]) & 0xC0) == 0x80) --cut;
    return mark.substr(0, cut) + "..";
}

std::string version_tooltip(const HistoryEntry& entry) {
    const std::string measured_by = entry.version.empty()
                                        ? std::string("Recorded before version 1.2, which did not record its version")
                                        : "Measured by version " + entry.version;
    return measured_by + ". Not counted as the best: scores compare only within one version, as another may "
                         "measure other work.";
}

// One row of the table; true when its delete button was pressed. A read-only run has none.
bool draw_history_row(const HistoryEntry& entry, int i, bool read_only) {
    const bool other_version = !measured_by_this_version(entry);
    if (other_version) ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * other_version_alpha);
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::Text("%d", i + 1);
    ImGui::TableSetColumnIndex(1);
    ImGui::TextColored(entry.type == RunType::single ? accent_teal : accent_orange, "%s", short_type_name(entry));
    ImGui::TableSetColumnIndex(2);
    ImGui::Text("%d", entry.score);
    ImGui::TableSetColumnIndex(3);
    ImGui::Text("%.1fs", entry.time_seconds);
    ImGui::TableSetColumnIndex(4);
    // The year, month and day of the stored date.
    const std::string day = entry.date.substr(0, std::min<std::size_t>(10, entry.date.size()));
    ImGui::Text("%s", day.c_str());
    // The date explains the mark too: in a narrow column (a long history's large numbers and its
    // scroll bar) the mark may be cut off.
    bool explain = other_version && ImGui::IsItemHovered();
    bool pressed = false;
    if (!read_only) {
        ImGui::SameLine();
        char label[32];
        std::snprintf(label, sizeof label, "X##del%d", i);
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.4f, 0.1f, 0.1f, 1.0f));
        pressed = ImGui::SmallButton(label);
        ImGui::PopStyleColor();
    }
    if (other_version) {
        // After the button, which then stays where it is on every row and is never pushed out of the cell.
        ImGui::SameLine();
        ImGui::TextUnformatted(version_mark(entry).c_str());
        explain = explain || ImGui::IsItemHovered();
        ImGui::PopStyleVar();
        // Once the row's dimming is over, or the tooltip would be dimmed too.
        if (explain) {
            ImGui::BeginTooltip();
            ImGui::PushTextWrapPos(ImGui::GetFontSize() * 28.0f);
            ImGui::TextUnformatted(version_tooltip(entry).c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndTooltip();
        }
    }
    return pressed;
}

// A line in red that wraps at the column's edge.
void draw_notice(const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, warning_red);
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// What became of the file, where the user would otherwise lose runs without a word: a history that
// could not be read, one that was moved aside, changes that could not be saved.
void draw_history_notices(const HistoryStore& history) {
    if (history.load_failed()) {
        draw_notice("Could not read " + history.path() + ": " + history.load_error() +
                    ". It is left as it is until a run is recorded, which moves it aside.");
    }
    if (!history.set_aside_path().empty()) {
        draw_notice("The history in " + history.path() + " could not be read (" + history.load_error() +
                    "); it was moved to " + history.set_aside_path() + ".");
    }
    if (!history.read_only_error().empty()) {
        draw_notice("Could not read " + history.read_only_path() + " beside the program: " +
                    history.read_only_error() + ".");
    }
    if (history.save_failed()) {
        const std::size_t count = history.unsaved_changes();
        draw_notice("Could not save " + history.path() + ": " + history.save_error() + ". " + std::to_string(count) +
                    (count == 1 ? " change is" : " changes are") +
                    " not saved yet; saving is tried again at the next change and when the window closes.");
    }
}

// A line in grey under the table that wraps at the column's edge.
void draw_explanation(const std::string& text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.5f, 0.5f, 0.5f, 1.0f));
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
}

// Where the runs come from when a history beside the program is listed with the one runs go to.
void draw_read_only_line(const HistoryStore& history) {
    const std::size_t count = history.read_only_count();
    if (count == 0) return;
    const std::string runs = count == 1 ? "Run 1 is" : "Runs 1 to " + std::to_string(count) + " are";
    draw_explanation(runs + " read from " + history.read_only_path() +
                     " beside the program, and never changed there. New runs are recorded in " + history.path() +
                     ".");
}

// Under the table, what the dimmed rows are, while there are any.
void draw_other_versions_line(const std::vector<HistoryEntry>& entries) {
    bool other_versions = false, unrecorded_versions = false;
    for (const HistoryEntry& entry : entries) {
        other_versions = other_versions || !measured_by_this_version(entry);
        unrecorded_versions = unrecorded_versions || entry.version.empty();
    }
    if (!other_versions) return;
    std::string text = "Dimmed: runs of other versions, not counted as the best.";
    if (unrecorded_versions) text += std::string(" ") + unrecorded_version_meaning + ".";
    draw_explanation(text);
}

}  // namespace

void AppUi::draw_history() {
    draw_section_title("RESULTS HISTORY", accent_orange);
    ImGui::Spacing();
    draw_history_notices(history);
    draw_undo_line();

    const auto& entries = history.entries();
    if (entries.empty()) {
        ImGui::TextColored(ImVec4(0.4f, 0.4f, 0.4f, 1.0f), "No results yet");
        return;
    }
    constexpr ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders | ImGuiTableFlags_ScrollY;
    if (!ImGui::BeginTable("##history", 5, flags, ImVec2(0, 200 * scale), 0)) return;
    // As wide as the largest run number, which is the newest's: a number cut short would name another run.
    const float number_width = ImGui::CalcTextSize(std::to_string(entries.size()).c_str()).x;
    ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, std::max(30 * scale, number_width));
    // Type and Score as wide as their headers and a six-digit score need: what they spare the date
    // holds the version mark of an older run beside the date and its delete button.
    ImGui::TableSetupColumn("Type", ImGuiTableColumnFlags_WidthFixed, 36 * scale);
    ImGui::TableSetupColumn("Score", ImGuiTableColumnFlags_WidthFixed, 52 * scale);
    ImGui::TableSetupColumn("Time", ImGuiTableColumnFlags_WidthFixed, 60 * scale);
    ImGui::TableSetupColumn("Date", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableHeadersRow();

    // Only the rows in view are drawn: a history of a hundred thousand runs costs what ten cost.
    const int count = static_cast<int>(entries.size());
    int delete_index = -1;
    ImGuiListClipper clipper;
    clipper.Begin(count);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const int i = count - 1 - row;  // newest first
            if (draw_history_row(entries[i], i, static_cast<std::size_t>(i) < history.read_only_count())) {
                delete_index = i;
            }
        }
    }
    ImGui::EndTable();
    if (history_lines_revision_ != history.revision()) {
        history_lines_ = history_series_lines(entries);
        if (std::string uncounted = uncounted_runs_line(entries); !uncounted.empty()) {
            history_lines_.push_back(std::move(uncounted));
        }
        history_lines_revision_ = history.revision();
    }
    for (const std::string& line : history_lines_) draw_explanation(line);
    draw_other_versions_line(entries);
    draw_read_only_line(history);

    // After the table, so the list is not changed while it is being drawn.
    if (delete_index >= 0 && static_cast<std::size_t>(delete_index) < entries.size()) {
        const auto index = static_cast<std::size_t>(delete_index);
        deleted_run_ = DeletedRun{entries[index], index, ImGui::GetTime() + undo_seconds};
        history.remove(index);
    }
}

void AppUi::draw_undo_line() {
    if (!deleted_run_ || ImGui::GetTime() >= deleted_run_->offered_until) {
        deleted_run_.reset();
        return;
    }
    const HistoryEntry& run = deleted_run_->entry;
    ImGui::AlignTextToFramePadding();
    ImGui::Text("Deleted run %d (%s, %d).", static_cast<int>(deleted_run_->index + 1), short_type_name(run), run.score);
    ImGui::SameLine();
    if (ImGui::SmallButton("Undo##undo")) {
        history.restore(run, deleted_run_->index);
        deleted_run_.reset();
    }
}

double AppUi::seconds_until_redraw() const {
    if (!deleted_run_) return std::numeric_limits<double>::infinity();
    return std::max(0.0, deleted_run_->offered_until - ImGui::GetTime());
}

}  // namespace pyrelite
