#include "sysinfo/emulation.h"

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

enum class Family { x86, arm, other };

Family family_of(std::string_view architecture) {
    if (architecture == "x86_64" || architecture == "amd64" || architecture == "i386" || architecture == "i486" ||
        architecture == "i586" || architecture == "i686") {
        return Family::x86;
    }
    if (architecture == "aarch64" || architecture == "arm64" || architecture.starts_with("arm")) return Family::arm;
    return Family::other;
}

std::string display_name(std::string_view architecture) {
    if (architecture == "x86_64" || architecture == "amd64") return "x86-64";
    if (architecture == "aarch64" || architecture == "arm64") return "ARM64";
    if (family_of(architecture) == Family::x86) return "x86";
    if (family_of(architecture) == Family::arm) return "ARM";
    return std::string(architecture);
}

// Each architecture's kernel lays out /proc/cpuinfo its own way: x86 kernels list a "vendor_id" and
// "flags" (with "lm" where the processor has 64-bit mode), ARM64 kernels a "CPU implementer" and
// "Features".
std::optional<std::string> architecture_of_cpuinfo(std::string_view cpuinfo) {
    if (value_of_key(cpuinfo, "vendor_id") && value_of_key(cpuinfo, "flags")) {
        const std::string flags = " " + *value_of_key(cpuinfo, "flags") + " ";
        return flags.find(" lm ") != std::string::npos ? "x86_64" : "i686";
    }
    if (value_of_key(cpuinfo, "CPU implementer") && value_of_key(cpuinfo, "Features")) return "aarch64";
    return std::nullopt;
}

}  // namespace

std::string_view program_architecture() {
#if defined(__x86_64__) || defined(_M_X64)
    return "x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return "aarch64";
#elif defined(__i386__) || defined(_M_IX86)
    return "i686";
#elif defined(__arm__) || defined(_M_ARM)
    return "arm";
#else
    return "unknown";
#endif
}

// A user-mode emulator (QEMU's linux-user) answers the uname call with the program's architecture,
// and gives the program its own /proc/self files (maps, auxv, exe) and, in recent releases and for
// some architectures, its own /proc/cpuinfo. It passes /proc/sys/kernel/arch through to the kernel:
// that file is the kernel's uname machine, untranslated, and costs one small read. On kernels older
// than 6.1, which lack it, the layout of /proc/cpuinfo tells the kernel's architecture where the
// emulator does not replace that file (QEMU 7.2, as in Debian 12, does not for ARM64 programs).
std::optional<std::string> read_kernel_architecture(const std::filesystem::path& root) {
    if (const auto arch = read_text_file(root / "proc/sys/kernel/arch")) {
        const std::string_view name = trim_blanks(*arch);
        if (!name.empty()) return std::string(name);
    }
    const auto cpuinfo = read_text_file(root / "proc/cpuinfo");
    if (!cpuinfo) return std::nullopt;
    return architecture_of_cpuinfo(*cpuinfo);
}

Emulation check_emulation(std::string_view program, const std::optional<std::string>& machine) {
    if (!machine) return {};
    Emulation emulation;
    emulation.known = true;
    emulation.machine = display_name(*machine);
    const Family program_family = family_of(program);
    emulation.emulated = program_family != Family::other && family_of(*machine) != program_family;
    return emulation;
}

std::string emulation_text(const Emulation& emulation) {
    if (!emulation.known) return "not available (the system does not tell the machine's architecture)";
    if (!emulation.emulated) return "no";
    return "yes: an " + display_name(program_architecture()) + " program on an " + emulation.machine + " processor";
}

}  // namespace pyrelite
