// The machine's facts as the label and value texts that the system info panel and the command
// line show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/processor_count.h"
#include "sysinfo/system_info.h"

namespace pyrelite {

struct InfoRow {
    std::string label;
    std::string value;
};

// "8C / 16T".
std::string cores_text(std::int32_t physical_cores, std::int32_t logical_threads);

// "3.60 GHz".
std::string clock_text(double ghz);

// "16384 MB".
std::string megabytes_text(std::uint64_t megabytes);

// The rows in display order, in three groups shown with a little space between them: processor
// (CPU, Cores, Freq, L1, L2, L3), graphics and memory (GPU, VRAM, RAM), system (OS, PC). Where the
// probe found no graphics adapter the GPU row says "not detected"; where the adapter's memory is
// not known the VRAM row says "not reported".
std::vector<std::vector<InfoRow>> system_info_rows(const SystemInfo& info);

// "1 of 2 logical processors (CPU affinity)", or "all 2 logical processors": the value of the
// machine facts' "Usable" row.
std::string usable_processors_value(const UsableProcessors& processors);

// "This process may use 4 of the machine's 128 logical processors (CPU affinity): a multi-core run
// uses 4 workers."; empty when it may use every one.
std::string usable_processors_notice(const UsableProcessors& processors);

}  // namespace pyrelite
