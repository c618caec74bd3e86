// The CPU quota of a Linux control group (cgroup v2), as processors: what a container's or a service's
// CPU limit (docker --cpus, Kubernetes limits, systemd's CPUQuota=) allows this process.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace pyrelite {

// `cgroup_root` is where the unified hierarchy is mounted (/sys/fs/cgroup); `self_cgroup` is the text
// of /proc/self/cgroup. The quota is read from the process's own group and every group above it
// (each limit applies), as quota / period in cpu.max, and the smallest is rounded up to whole
// processors: a quota of 2.5 processors lets three workers share it. No quota anywhere, or files
// that cannot be read or understood: nullopt.
std::optional<std::int32_t> cgroup_cpu_quota_processors(const std::string& cgroup_root, const std::string& self_cgroup);

}  // namespace pyrelite
