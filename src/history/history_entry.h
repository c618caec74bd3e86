// One recorded benchmark run, as the results history keeps it and as history.json stores it.
#pragma once

#include <cstdint>
#include <string>

namespace pyrelite {

struct HistoryEntry {
    std::string date{};        // local end time of the run, "%Y-%m-%dT%H:%M:%S"
    std::string cpu{};         // processor name of the machine that ran it
    std::string type{};        // "single" or "multi"
    std::int32_t score = 0;
    double time_seconds = 0.0;
    std::int32_t threads = 0;
    // The benchmark's fixed image size and sample count; the engine's result does not carry them.
    std::int32_t resolution_w = 1920;
    std::int32_t resolution_h = 1080;
    std::int32_t samples = 128;

    bool operator==(const HistoryEntry&) const = default;
};

}  // namespace pyrelite
