#include "sysinfo/cpu_topology.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <tuple>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

std::filesystem::path cpu_directory(const std::filesystem::path& root) {
    return root / "sys/devices/system/cpu";
}

// N for a directory named cpuN with N all digits; nothing for cpufreq, cpuidle and the like.
std::optional<int> cpu_number_of(const std::string& name) {
    if (name.size() <= 3 || name.compare(0, 3, "cpu") != 0) return std::nullopt;
    int number = 0;
    const char* first = name.data() + 3;
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (error != std::errc{} || end != last || *first == '-' || *first == '+') return std::nullopt;
    return number;
}

// A signed integer file such as physical_package_id, which is -1 where the package is unknown.
std::optional<int> read_int_file(const std::filesystem::path& path) {
    const auto text = read_text_file(path);
    if (!text) return std::nullopt;
    const std::string_view digits = trim_blanks(*text);
    int value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

bool is_online(const std::filesystem::path& cpu) {
    const auto state = read_text_file(cpu / "online");
    return !state || trim_blanks(*state) != "0";
}

}  // namespace

std::vector<int> cpu_numbers(const std::filesystem::path& root) {
    std::vector<int> numbers;
    std::error_code error;
    std::filesystem::directory_iterator entries(cpu_directory(root), error);
    if (error) return numbers;
    // increment(error) rather than a range-for, whose ++ throws when the listing fails midway.
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (const auto number = cpu_number_of(entries->path().filename().string())) {
            numbers.push_back(*number);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::int32_t count_physical_cores(const std::filesystem::path& root) {
    // A core is known by the list of its hardware threads where the kernel gives one. Core numbers
    // alone do not tell cores apart: on ARM boards they restart in every cluster.
    std::set<std::string> sibling_lists;
    std::set<std::tuple<int, int, int>> numbered_cores;  // (package, cluster, core)
    for (const int number : cpu_numbers(root)) {
        const auto cpu = cpu_directory(root) / ("cpu" + std::to_string(number));
        if (!is_online(cpu)) continue;
        if (const auto siblings = read_text_file(cpu / "topology/thread_siblings_list")) {
            const std::string_view list = trim_blanks(*siblings);
            if (!list.empty()) {
                sibling_lists.emplace(list);
                continue;
            }
        }
        const auto package = read_int_file(cpu / "topology/physical_package_id");
        const auto cluster = read_int_file(cpu / "topology/cluster_id");
        const auto core = read_int_file(cpu / "topology/core_id");
        if (package && core) numbered_cores.emplace(*package, cluster.value_or(-1), *core);
    }
    return static_cast<std::int32_t>(sibling_lists.size() + numbered_cores.size());
}

}  // namespace pyrelite
