// Whether this program's instructions are translated by an emulator rather than run by the processor:
// the ARM64 runner under an x86-64 user-mode emulator, the x86-64 program under Windows' emulation on
// an ARM64 processor. Such a run measures the emulator, so it has no score.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace pyrelite {

struct Emulation {
    bool known = false;     // the system told the machine's own architecture
    bool emulated = false;  // the program's architecture is not the machine's
    std::string machine;    // the machine's architecture for people: "x86-64", "ARM64"; empty when unknown
};

// The architecture this program was compiled for, in the kernel's words: "x86_64", "aarch64".
std::string_view program_architecture();

// The architecture of the Linux kernel under `root`, which a user-mode emulator does not translate:
// proc/sys/kernel/arch (Linux 6.1 and later), else the kind of processor proc/cpuinfo describes (each
// architecture's kernel writes it in its own layout). Nothing when neither tells.
std::optional<std::string> read_kernel_architecture(const std::filesystem::path& root);

// Whether a program of `program` architecture runs translated on a machine of `machine` architecture
// (kernel names). A 32-bit program on its 64-bit machine runs natively. Unknown when `machine` is.
Emulation check_emulation(std::string_view program, const std::optional<std::string>& machine);

// This machine's: on Linux check_emulation against read_kernel_architecture("/"); on Windows against
// the machine the system names (IsWow64Process2, Windows 10 1709 and later; unknown before).
Emulation read_emulation();

// "an ARM64 program on an x86-64 processor"; "no"; "not available (...)", for `info`.
std::string emulation_text(const Emulation& emulation);

}  // namespace pyrelite
