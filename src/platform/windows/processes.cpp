#include "platform/processes.h"

#include <windows.h>

namespace pyrelite {

bool process_is_running(std::uint64_t id) {
    if (id == 0 || id > MAXDWORD) return false;
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    // No such process is ERROR_INVALID_PARAMETER; a refusal means it exists.
    if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;
    // A process object outlives its process while handles to it are open: ask whether it has ended.
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

}  // namespace pyrelite
