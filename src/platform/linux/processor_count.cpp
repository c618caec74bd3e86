#include "platform/processor_count.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/linux/cgroup_cpu_quota.h"

namespace pyrelite {

namespace {

std::string file_text(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The path of the process's group in the unified hierarchy: the "0::/path" line.
std::optional<std::string> unified_group(const std::string& self_cgroup) {
    std::istringstream lines(self_cgroup);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("0::", 0) == 0) return line.substr(3);
    }
    return std::nullopt;
}

// cpu.max holds "max PERIOD" (no limit) or "QUOTA PERIOD" in microseconds.
std::optional<double> quota_of_group(const std::string& directory) {
    std::istringstream text(file_text(directory + "/cpu.max"));
    std::string quota;
    double period = 0;
    if (!(text >> quota >> period) || quota == "max" || period <= 0) return std::nullopt;
    try {
        std::size_t used = 0;
        const double microseconds = std::stod(quota, &used);
        if (used != quota.size() || !(microseconds > 0)) return std::nullopt;
        return microseconds / period;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The processors in the affinity mask; the set grows for machines with more than CPU_SETSIZE.
std::optional<std::int32_t> affinity_count() {
    for (int size = CPU_SETSIZE; size <= (1 << 20); size *= 2) {
        cpu_set_t* set = CPU_ALLOC(size);
        if (!set) return std::nullopt;
        const std::size_t bytes = CPU_ALLOC_SIZE(size);
        if (sched_getaffinity(0, bytes, set) == 0) {
            const int count = CPU_COUNT_S(bytes, set);
            CPU_FREE(set);
            return count;
        }
        const int error = errno;
        CPU_FREE(set);
        if (error != EINVAL) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::int32_t> cgroup_cpu_quota_processors(const std::string& cgroup_root, const std::string& self_cgroup) {
    const std::optional<std::string> group = unified_group(self_cgroup);
    if (!group || group->empty() || group->front() != '/') return std::nullopt;
    std::optional<double> smallest;
    // The group itself, then each one above it up to the root of the hierarchy ("/a/b", "/a", "/").
    for (std::string path = *group;;) {
        if (const std::optional<double> quota = quota_of_group(cgroup_root + (path == "/" ? "" : path))) {
            smallest = smallest ? std::min(*smallest, *quota) : *quota;
        }
        if (path == "/") break;
        const std::size_t slash = path.rfind('/');
        path = slash == 0 ? "/" : path.substr(0, slash);
    }
    if (!smallest) return std::nullopt;
    // Rounded up, but a quota of 2.000001 processors (a period that does not divide evenly) is 2.
    const double processors = std::ceil(*smallest - 1e-6);
    return static_cast<std::int32_t>(std::clamp(processors, 1.0, 1e6));
}

std::int32_t logical_processor_count() {
    return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

UsableProcessors usable_processors() {
    UsableProcessors usable;
    usable.machine = logical_processor_count();
    usable.count = usable.machine;
    if (const std::optional<std::int32_t> allowed = affinity_count(); allowed && *allowed < usable.count) {
        usable.count = std::max(1, *allowed);
        usable.limit = "CPU affinity";
    }
    const std::optional<std::int32_t> quota =
        cgroup_cpu_quota_processors("/sys/fs/cgroup", file_text("/proc/self/cgroup"));
    if (quota && *quota < usable.count) {
        usable.count = *quota;
        usable.limit = "the CPU quota of its control group";
    }
    return usable;
}

}  // namespace pyrelite
