/*
 * Gathers what can be told of this machine and its present state, and prints it as one JSON object
 * or as aligned rows of text. run_info_command does the probing and hands the results to
 * write_info, which only formats them. The warnings take a shorter reading of the environment,
 * without hypervisor, emulator or energy counter, and add to it the load of other programs from
 * the caller's meter.
 */
#include "cli/info_command.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "results/system_info_json.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/run_conditions.h"
#include "sysinfo/system_info_text.h"
#include "sysinfo/system_probe.h"
#include "text/printable_text.h"

namespace pyrelite {

namespace {

BenchmarkEnvironment this_machine_environment() {
    return read_benchmark_environment();
}

// The environment with where a run would happen: the hypervisor, the emulator, the energy counter.
BenchmarkEnvironment this_machine_environment_in_full() {
    BenchmarkEnvironment environment = read_benchmark_environment();
    environment.virtual_machine = read_virtual_machine();
    environment.emulation = read_emulation();
    environment.energy_meter = energy_meter_text(read_condition_counters());
    return environment;
}

void write_rows(const std::vector<std::vector<InfoRow>>& groups, std::ostream& out) {
    // The width is taken over all groups, so values line up from one group to the next. With a
    // widest label of 15 characters, "Usable" is followed by 15 + 2 - 6 = 11 spaces. The
    // subtraction cannot wrap below zero, as no label is longer than the maximum.
    std::size_t label_width = 0;
    for (const auto& group : groups) {
        for (const InfoRow& row : group) label_width = std::max(label_width, row.label.size());
    }
    bool first_group = true;
    for (const auto& group : groups) {
        if (!first_group) out << '\n';  // the panel's space between groups
        first_group = false;
        for (const InfoRow& row : group) {
            out << row.label << std::string(label_width + 2 - row.label.size(), ' ') << printable(row.value) << '\n';
        }
    }
}

}  // namespace

void write_info(const SystemInfo& info, const BenchmarkEnvironment& environment, const UsableProcessors& processors,
                bool json, std::ostream& out) {
    if (json) {
        nlohmann::json object = system_info_json(info);
        object["usable_processors"] = processors.count;
        // An absent limit is written as null, so the key is always there; the load average is
        // treated likewise.
        object["processor_limit"] = processors.limited() ? nlohmann::json(processors.limit) : nlohmann::json();
        // Set to an array first, so that no governors gives [] and not a missing key. Each name
        // goes through utf8_text because dump throws on strings that are not valid UTF-8.
        object["governors"] = nlohmann::json::array();
        for (const std::string& governor : environment.governors) object["governors"].push_back(utf8_text(governor));
        object["load_average"] = environment.load_average ? nlohmann::json(*environment.load_average) : nlohmann::json();
        // Absent where nothing tells; null on bare metal.
        if (environment.virtual_machine.known) {
            object["virtual_machine"] = environment.virtual_machine.is_virtual()
                                            ? utf8_text(environment.virtual_machine.vendor)
                                            : nlohmann::json();
        }
        if (environment.emulation.known) object["emulated"] = environment.emulation.emulated;
        out << object.dump(2) << '\n';
        return;
    }
    auto groups = system_info_rows(info);
    groups.push_back({
        {"Usable", usable_processors_value(processors)},
        {"Governor", governors_text(environment.governors)},
        {"Load", load_average_text(environment.load_average)},
        {"Virtual machine", virtual_machine_text(environment.virtual_machine)},
        {"Emulated", emulation_text(environment.emulation)},
    });
    // Must follow the push_back above, since back() has to be the group of conditions. The row is
    // left out when there is no energy text.
    if (!environment.energy_meter.empty()) groups.back().push_back({"Energy", environment.energy_meter});
    write_rows(groups, out);
}

int run_info_command(bool json, std::ostream& out) {
    SystemInfo info = probe_system();
    probe_gpu(info);
    write_info(info, this_machine_environment_in_full(), usable_processors(), json, out);
    return 0;
}

std::vector<std::string> benchmark_environment_warnings(const OthersLoadMeter& meter, bool scored) {
    BenchmarkEnvironment environment = this_machine_environment();
    // The share is worked out from the thread count just read, so the environment has to be read
    // first.
    environment.others_busy_share = meter.share(busy_window_seconds, environment.logical_threads);
    return environment_warnings(environment, scored ? WarnedOf::scored_run : WarnedOf::timed_run);
}

}  // namespace pyrelite
