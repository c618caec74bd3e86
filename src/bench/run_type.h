// The two kinds of benchmark run, and every name each goes by. The stored name is what files and JSON
// carry ("single", "multi": history.json, `run --json`, the result files `compare` reads); the others
// are the words people read. Code in between handles RunType only, so that a third name is never
// spelled in one place and missed in another.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pyrelite {

enum class RunType {
    single,  // one worker
    multi,   // more than one: one for each usable logical processor, or as many as asked
};

// Every run type, in the order the programs run and show them.
inline constexpr RunType all_run_types[] = {RunType::single, RunType::multi};

// A run on one worker is single-core; any other count is multi-core.
constexpr RunType run_type_for(std::int32_t threads) {
    return threads == 1 ? RunType::single : RunType::multi;
}

// "single" or "multi", as files and JSON carry it.
constexpr const char* stored_name(RunType type) {
    return type == RunType::single ? "single" : "multi";
}

// The type a stored name stands for; nothing for any other text (a file written by hand, or by a
// version that knows more types).
constexpr std::optional<RunType> parse_run_type(std::string_view stored) {
    for (const RunType type : all_run_types) {
        if (stored == stored_name(type)) return type;
    }
    return std::nullopt;
}

// "single-core" or "multi-core", within a sentence.
constexpr const char* display_name(RunType type) {
    return type == RunType::single ? "single-core" : "multi-core";
}

// "Single-core" or "Multi-core", at the start of a line or as a title.
constexpr const char* title_name(RunType type) {
    return type == RunType::single ? "Single-core" : "Multi-core";
}

// "SC" or "MC", in the history's narrow columns and beside the window's scores.
constexpr const char* short_name(RunType type) {
    return type == RunType::single ? "SC" : "MC";
}

}  // namespace pyrelite
