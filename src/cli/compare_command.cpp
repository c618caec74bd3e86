#include "cli/compare_command.h"

#include <algorithm>
#include <cstdio>
#include <tuple>

#include <nlohmann/json.hpp>

#include "cli/exit_status.h"
#include "cli/terminal_text.h"

namespace pyrelite {

namespace {

constexpr int kBarWidth = 20;
constexpr std::size_t kMaxProcessorWidth = 36, kMaxOsWidth = 28;

// The same run, wherever it was found.
auto identity(const FoundRun& r) { return std::tie(r.type, r.date, r.cpu, r.threads, r.time_seconds, r.score); }

std::vector<RankedRun> rank(std::vector<FoundRun> runs) {
    std::stable_sort(runs.begin(), runs.end(), [](const FoundRun& a, const FoundRun& b) {
        if (*a.score != *b.score) return *a.score > *b.score;
        return a.time_seconds < b.time_seconds;
    });
    std::vector<RankedRun> ranked;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        RankedRun r;
        r.rank = i > 0 && *runs[i].score == *ranked.back().run.score ? ranked.back().rank
                                                                      : static_cast<std::int32_t>(i + 1);
        const double best = *runs.front().score;
        r.relative = best > 0 ? *runs[i].score / best : 0.0;
        r.run = std::move(runs[i]);
        ranked.push_back(std::move(r));
    }
    return ranked;
}

std::string type_title(const std::string& type) { return type == "single" ? "Single-core" : "Multi-core"; }

std::string verified_text(const std::optional<bool>& verified) {
    if (!verified) return "not checked";
    return *verified ? "yes" : "NO";
}

std::string bar(double relative) {
    const int filled = std::clamp(static_cast<int>(relative * kBarWidth + 0.5), 0, kBarWidth);
    return std::string(static_cast<std::size_t>(filled), '#') + std::string(static_cast<std::size_t>(kBarWidth - filled), '.');
}

std::string relative_text(double relative) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", 100.0 * relative);
    return text;
}

// A table whose columns are as wide as their widest cell. Columns of numbers align right.
class TextTable {
public:
    TextTable(std::vector<std::string> header, std::vector<bool> right_aligned)
        : rows_{std::move(header)}, right_aligned_(std::move(right_aligned)) {}
    void add(std::vector<std::string> row) { rows_.push_back(std::move(row)); }

    void print(std::ostream& out) const {
        std::vector<std::size_t> widths(rows_.front().size(), 0);
        for (const auto& row : rows_) {
            for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], display_width(row[c]));
        }
        for (const auto& row : rows_) {
            std::string line;
            for (std::size_t c = 0; c < row.size(); ++c) {
                const std::string pad(widths[c] - display_width(row[c]), ' ');
                line += "  ";
                line += right_aligned_[c] ? pad + row[c] : row[c] + (c + 1 < row.size() ? pad : "");
            }
            out << line << '\n';
        }
    }

private:
    std::vector<std::vector<std::string>> rows_;
    std::vector<bool> right_aligned_;
};

std::string shown(const std::string& text, std::size_t width) {
    const std::string printable = printable_text(text);
    return printable.empty() ? "-" : truncated_text(printable, width);
}

void print_ranking(const std::string& type, const std::vector<RankedRun>& ranking, std::ostream& out) {
    out << type_title(type) << " ranking, verified runs of the standard benchmark (" << ranking.size() << ")\n";
    TextTable table({"Rank", "Score", "Relative", "", "Processor", "Threads", "OS", "Date", "Source"},
                    {true, true, false, true, false, true, false, false, false});
    for (const RankedRun& r : ranking) {
        table.add({std::to_string(r.rank), std::to_string(*r.run.score), bar(r.relative), relative_text(r.relative),
                   shown(r.run.cpu, kMaxProcessorWidth), std::to_string(r.run.threads), shown(r.run.os, kMaxOsWidth),
                   shown(r.run.date, 19), printable_text(r.run.source)});
    }
    table.print(out);
}

void print_not_ranked(const std::vector<FoundRun>& runs, std::ostream& out) {
    out << "Not ranked: custom, partial or unverified runs (" << runs.size() << ")\n";
    TextTable table({"Type", "Score", "Processor", "Threads", "OS", "Date", "Verified", "Why", "Source"},
                    {false, true, false, true, false, false, false, false, false});
    for (const FoundRun& r : runs) {
        table.add({r.type, r.score ? std::to_string(*r.score) : "-", shown(r.cpu, kMaxProcessorWidth),
                   std::to_string(r.threads), shown(r.os, kMaxOsWidth), shown(r.date, 19), verified_text(r.verified),
                   r.not_ranked_because, printable_text(r.source)});
    }
    table.print(out);
}

nlohmann::json run_json(const FoundRun& r) {
    nlohmann::json j;
    j["type"] = r.type;
    j["score"] = r.score ? nlohmann::json(*r.score) : nlohmann::json(nullptr);
    j["time_seconds"] = r.time_seconds;
    j["threads"] = r.threads;
    j["cpu"] = r.cpu;
    j["os"] = r.os.empty() ? nlohmann::json(nullptr) : nlohmann::json(r.os);
    j["date"] = r.date;
    j["verified"] = r.verified ? nlohmann::json(*r.verified) : nlohmann::json(nullptr);
    j["source"] = r.source;
    return j;
}

void print_json(const Comparison& c, const std::vector<std::string>& types, std::ostream& out) {
    nlohmann::json rankings = nlohmann::json::object();
    for (const std::string& type : types) {
        nlohmann::json list = nlohmann::json::array();
        for (const RankedRun& r : type == "single" ? c.single : c.multi) {
            nlohmann::json j = run_json(r.run);
            j["rank"] = r.rank;
            j["relative"] = r.relative;
            list.push_back(std::move(j));
        }
        rankings[type] = std::move(list);
    }
    nlohmann::json not_ranked = nlohmann::json::array();
    for (const FoundRun& r : c.not_ranked) {
        nlohmann::json j = run_json(r);
        j["reason"] = r.not_ranked_because;
        not_ranked.push_back(std::move(j));
    }
    const nlohmann::json document{{"rankings", rankings}, {"not_ranked", not_ranked}};
    out << document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
}

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void print_csv(const Comparison& c, const std::vector<std::string>& types, std::ostream& out) {
    out << "type,rank,score,relative,time_seconds,cpu,threads,os,date,verified,not_ranked_because,source\n";
    auto row = [&](const FoundRun& r, const std::string& rank, const std::string& relative) {
        char time_text[32];
        std::snprintf(time_text, sizeof time_text, "%.3f", r.time_seconds);
        out << r.type << ',' << rank << ',' << (r.score ? std::to_string(*r.score) : "") << ',' << relative << ','
            << time_text << ',' << csv_field(r.cpu) << ',' << r.threads << ',' << csv_field(r.os) << ','
            << csv_field(r.date) << ',' << (r.verified ? (*r.verified ? "true" : "false") : "") << ','
            << csv_field(r.not_ranked_because) << ',' << csv_field(r.source) << '\n';
    };
    for (const std::string& type : types) {
        for (const RankedRun& r : type == "single" ? c.single : c.multi) {
            char relative[32];
            std::snprintf(relative, sizeof relative, "%.4f", r.relative);
            row(r.run, std::to_string(r.rank), relative);
        }
    }
    for (const FoundRun& r : c.not_ranked) row(r, "", "");
}

}  // namespace

Comparison compare_runs(std::vector<FoundRun> runs, const std::string& type) {
    Comparison c;
    std::vector<FoundRun> kept;
    for (FoundRun& run : runs) {
        if (!type.empty() && run.type != type) continue;
        const auto same = std::find_if(kept.begin(), kept.end(),
                                       [&](const FoundRun& k) { return identity(k) == identity(run); });
        if (same == kept.end()) {
            kept.push_back(std::move(run));
            continue;
        }
        ++c.duplicates;
        if (same->os.empty()) same->os = run.os;  // a history file does not say; a --json line does
    }
    std::vector<FoundRun> single, multi;
    for (FoundRun& run : kept) {
        if (!run.not_ranked_because.empty() || !run.score) {
            c.not_ranked.push_back(std::move(run));
        } else {
            (run.type == "single" ? single : multi).push_back(std::move(run));
        }
    }
    c.single = rank(std::move(single));
    c.multi = rank(std::move(multi));
    return c;
}

int run_compare_command(const CompareOptions& options, std::istream& standard_input, std::ostream& out,
                        std::ostream& err) {
    std::vector<FoundRun> runs;
    bool all_read = true;
    for (const std::string& path : options.files) {
        ResultsReading reading = read_results_file(path, standard_input);
        if (!reading.error.empty()) {
            err << "pyrelite-cli: " << printable_text(reading.error) << '\n';
            all_read = false;
        }
        for (FoundRun& run : reading.runs) runs.push_back(std::move(run));
    }
    const Comparison comparison = compare_runs(std::move(runs), options.type);
    const std::vector<std::string> types =
        options.type.empty() ? std::vector<std::string>{"single", "multi"} : std::vector<std::string>{options.type};

    switch (options.format) {
        case CompareFormat::json: print_json(comparison, types, out); break;
        case CompareFormat::csv: print_csv(comparison, types, out); break;
        case CompareFormat::table: {
            bool first = true;
            for (const std::string& type : types) {
                const auto& ranking = type == "single" ? comparison.single : comparison.multi;
                if (ranking.empty()) continue;
                if (!first) out << '\n';
                print_ranking(type, ranking, out);
                first = false;
            }
            if (!comparison.not_ranked.empty()) {
                if (!first) out << '\n';
                print_not_ranked(comparison.not_ranked, out);
                first = false;
            }
            if (first) out << "No runs to compare.\n";
            if (comparison.duplicates > 0) {
                out << '\n' << comparison.duplicates << " run(s) found in more than one file were counted once.\n";
            }
            break;
        }
    }
    out << std::flush;
    return all_read ? exit_status::kSuccess : exit_status::kFailure;
}

}  // namespace pyrelite
