/*
 * Turns an already filled SystemInfo and a UsableProcessors into display text, without reading the
 * machine itself. system_info_rows builds the panel's groups from the small formatters, which put
 * words in place of an absent adapter name or unknown adapter memory; the CPU, cache, OS and host
 * texts pass through unchanged. The two usable_processors functions both branch on limited(), so
 * the row value and the notice agree on whether a limit applies.
 */
#include "sysinfo/system_info_text.h"

#include <cstdio>

namespace pyrelite {
namespace {

// An empty cell would look like a fault of the panel.
std::string gpu_text(const std::string& gpu_name) {
    return gpu_name.empty() ? "not detected" : gpu_name;
}

// Most kernel drivers do not tell an adapter's memory; 0 MB would claim it has none.
std::string vram_text(const SystemInfo& info) {
    // The flag decides, not the number: 0 with vram_unknown false still prints "0 MB".
    return info.vram_unknown ? "not reported" : megabytes_text(info.vram_mb);
}

}  // namespace

std::string cores_text(std::int32_t physical_cores, std::int32_t logical_threads) {
    return std::to_string(physical_cores) + "C / " + std::to_string(logical_threads) + "T";
}

std::string clock_text(double ghz) {
    char text[32];
    // Rounds to two decimals, so 3.599 gives "3.60 GHz"; a clock left at its default gives "0.00
    // GHz".
    std::snprintf(text, sizeof text, "%.2f GHz", ghz);
    return text;
}

std::string megabytes_text(std::uint64_t megabytes) {
    char text[32];
    // The cast matches %llu where uint64_t is another type of the same width. The longest number
    // has 20 digits, so with " MB" and the terminator it takes 24 of the 32 bytes.
    std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(megabytes));
    return text;
}

std::vector<std::vector<InfoRow>> system_info_rows(const SystemInfo& info) {
    return {
        {
            {"CPU", info.cpu_name},
            {"Cores", cores_text(info.physical_cores, info.logical_threads)},
            {"Freq", clock_text(info.base_clock_ghz)},
            {"L1", info.l1_cache},
            {"L2", info.l2_cache},
            {"L3", info.l3_cache},
        },
        {
            {"GPU", gpu_text(info.gpu_name)},
            {"VRAM", vram_text(info)},
            {"RAM", megabytes_text(info.ram_mb)},
        },
        {
            {"OS", info.os_name},
            {"PC", info.computer_name},
        },
    };
}

std::string usable_processors_value(const UsableProcessors& processors) {
    // The noun follows the machine's total, not the usable count: 1 of 2 still reads "processors".
    const std::string noun = processors.machine == 1 ? " logical processor" : " logical processors";
    if (!processors.limited()) return "all " + std::to_string(processors.machine) + noun;
    return std::to_string(processors.count) + " of " + std::to_string(processors.machine) + noun + " (" +
           processors.limit + ")";
}

std::string usable_processors_notice(const UsableProcessors& processors) {
    if (!processors.limited()) return {};
    return "This process may use " + std::to_string(processors.count) + " of the machine's " +
           std::to_string(processors.machine) + " logical processors (" + processors.limit +
           "): a multi-core run uses " + std::to_string(processors.count) +
           (processors.count == 1 ? " worker." : " workers.");
}

}  // namespace pyrelite
