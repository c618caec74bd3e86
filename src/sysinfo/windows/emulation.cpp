// Whether an emulator runs this program on Windows: the machine's own architecture, as the system tells it.
#include "sysinfo/emulation.h"

#include <windows.h>

namespace pyrelite {

Emulation read_emulation() {
    // IsWow64Process2 names the machine's own architecture. It is looked up rather than linked, as
    // Windows before 10 version 1709 lacks it; an x86-64 process under ARM64 Windows' emulation is no
    // WOW64 process, but the native machine still says ARM64.
    using IsWow64Process2Function = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto is_wow64_process2 = kernel ? reinterpret_cast<IsWow64Process2Function>(
                                                reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process2")))
                                          : nullptr;
    USHORT process_machine = 0, native_machine = 0;
    if (!is_wow64_process2 || !is_wow64_process2(GetCurrentProcess(), &process_machine, &native_machine)) {
        return check_emulation(program_architecture(), std::nullopt);
    }
    switch (native_machine) {
        case 0x8664: return check_emulation(program_architecture(), "x86_64");   // IMAGE_FILE_MACHINE_AMD64
        case 0xAA64: return check_emulation(program_architecture(), "aarch64");  // IMAGE_FILE_MACHINE_ARM64
        case 0x014C: return check_emulation(program_architecture(), "i686");     // IMAGE_FILE_MACHINE_I386
        default: return check_emulation(program_architecture(), std::nullopt);
    }
}

}  // namespace pyrelite
