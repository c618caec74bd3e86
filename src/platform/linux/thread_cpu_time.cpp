#include "platform/thread_cpu_time.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>
#include <utility>

namespace pyrelite {

namespace {

std::string first_line(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// User plus system time in clock ticks from a task's stat line, or -1. The name, in parentheses,
// may hold spaces and parentheses itself: the fields are counted from the last ')'.
long long stat_ticks(const std::string& stat) {
    const auto name_end = stat.rfind(')');
    if (name_end == std::string::npos) return -1;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string field;
    long long user = -1, system = -1;
    // After the name: the state (field 3), then fields 4 to 13, then utime (14) and stime (15).
    for (int number = 3; number <= 15 && fields >> field; ++number) {
        if (number == 14) user = std::atoll(field.c_str());
        if (number == 15) system = std::atoll(field.c_str());
    }
    return user < 0 || system < 0 ? -1 : user + system;
}

}  // namespace

std::optional<double> process_cpu_seconds() {
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0) return std::nullopt;
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct ThreadCpuTime::State {
    std::string prefix;
    long ticks_per_second = ::sysconf(_SC_CLK_TCK);
    // Threads found to be left out. Only those are remembered: a new thread carries its creator's
    // name until it names itself, so a thread that counts is looked at again each time.
    std::unordered_set<std::string> excluded;
};

ThreadCpuTime::ThreadCpuTime(std::string excluded_name_prefix) : state_(std::make_unique<State>()) {
    state_->prefix = std::move(excluded_name_prefix);
}

ThreadCpuTime::~ThreadCpuTime() = default;

double ThreadCpuTime::seconds() {
    if (state_->ticks_per_second <= 0) return -1.0;
    std::error_code error;
    std::filesystem::directory_iterator tasks("/proc/self/task", error);
    if (error) return -1.0;
    std::unordered_set<std::string> still_excluded;
    long long ticks = 0;
    for (const auto& task : tasks) {
        const std::string id = task.path().filename().string();
        if (state_->excluded.count(id) || first_line(task.path() / "comm").rfind(state_->prefix, 0) == 0) {
            still_excluded.insert(id);
            continue;
        }
        const long long used = stat_ticks(first_line(task.path() / "stat"));
        if (used > 0) ticks += used;  // a thread that ended meanwhile has no stat to read
    }
    state_->excluded = std::move(still_excluded);  // forgets ended threads, whose ids may come again
    return static_cast<double>(ticks) / static_cast<double>(state_->ticks_per_second);
}

}  // namespace pyrelite
