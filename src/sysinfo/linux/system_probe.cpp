// This machine's facts on Linux: the files of /proc, /sys and /etc, CPUID and the host name. The
// other readers of this machine are each in the file named for the header that declares them.
#include "sysinfo/system_probe.h"

#include <unistd.h>

#include <climits>

#include "platform/processor_count.h"
#include "sysinfo/cpu_brand.h"

namespace pyrelite {
namespace {

std::string host_name() {
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    return name;  // the last byte stays NUL even if the name was cut short
}

}  // namespace

SystemInfo probe_system() {
    return probe_system("/", HostFacts{read_cpuid_brand(), logical_processor_count(), host_name()});
}

}  // namespace pyrelite
