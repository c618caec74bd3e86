#include "platform/processor_count.h"

#include <windows.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>

namespace pyrelite {

namespace {

// MinGW's headers name the flag but not the union's MinRate/MaxRate halves: MaxRate is the high word.
constexpr DWORD cpu_rate_min_max = 0x10;

// A hard cap on the job's processor time, in hundredths of a per cent of the whole machine.
std::optional<DWORD> job_cpu_rate_cap() {
    JOBOBJECT_CPU_RATE_CONTROL_INFORMATION rate{};
    if (!QueryInformationJobObject(nullptr, JobObjectCpuRateControlInformation, &rate, sizeof rate, nullptr) ||
        !(rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_ENABLE)) {
        return std::nullopt;
    }
    if (rate.ControlFlags & JOB_OBJECT_CPU_RATE_CONTROL_HARD_CAP) return rate.CpuRate;
    if (rate.ControlFlags & cpu_rate_min_max) return HIWORD(rate.CpuRate);
    return std::nullopt;  // weights share the machine, they do not cap it
}

}  // namespace

std::int32_t logical_processor_count() {
    // The standard library's count stops at the calling thread's processor group (64 processors);
    // a run uses every group.
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count == 0 ? 1 : static_cast<std::int32_t>(count);
}

UsableProcessors usable_processors() {
    UsableProcessors usable;
    usable.machine = logical_processor_count();
    usable.count = usable.machine;
    // A process whose threads span several groups gets two zero masks: it is not held to one group.
    DWORD_PTR process_mask = 0, system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask != 0 &&
        process_mask != system_mask) {
        const auto allowed = static_cast<std::int32_t>(std::popcount(static_cast<unsigned long long>(process_mask)));
        if (allowed < usable.count) {
            usable.count = std::max(1, allowed);
            usable.limit = "CPU affinity";
        }
    }
    if (const std::optional<DWORD> cap = job_cpu_rate_cap(); cap && *cap > 0 && *cap < 10000) {
        const auto allowed = static_cast<std::int32_t>(std::ceil(*cap * static_cast<double>(usable.machine) / 10000.0 - 1e-6));
        if (allowed < usable.count) {
            usable.count = std::max(1, allowed);
            usable.limit = "the CPU rate limit of its job object";
        }
    }
    return usable;
}

}  // namespace pyrelite
