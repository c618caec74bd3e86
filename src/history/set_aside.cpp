#include "history/set_aside.h"

#include <cstdio>
#include <ctime>
#include <sys/stat.h>

namespace pyrelite {
namespace {

std::string local_timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = "";
    if (::localtime_r(&now, &local) != nullptr) std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

bool name_taken(const std::string& path) {
    struct stat existing {};
    return ::lstat(path.c_str(), &existing) == 0;
}

}  // namespace

std::string set_aside(const std::string& path) {
    const std::string base = path + ".bad-" + local_timestamp();
    for (int number = 1; number <= 100; ++number) {
        const std::string candidate = number == 1 ? base : base + "-" + std::to_string(number);
        if (name_taken(candidate)) continue;
        return std::rename(path.c_str(), candidate.c_str()) == 0 ? candidate : std::string();
    }
    return {};
}

}  // namespace pyrelite
