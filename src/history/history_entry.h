// One recorded benchmark run, as the results history keeps it and as history.json stores it.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace pyrelite {

// Members of history.json that this version does not know, written by a newer one: each name with its
// value as compact JSON text. They are written back where they were read, so that a save by this
// version loses nothing that a newer one recorded.
using UnknownMembers = std::map<std::string, std::string>;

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
    UnknownMembers unknown_members{};  // of this run's object in the file

    bool operator==(const HistoryEntry&) const = default;
};

}  // namespace pyrelite
