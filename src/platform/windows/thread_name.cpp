#include "platform/thread_name.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace pyrelite {

void name_this_thread(std::string_view name) {
    // SetThreadDescription exists from Windows 10 1607 on; looked up so that older systems still
    // start the program.
    using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
    static const auto set_description = reinterpret_cast<SetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
    if (set_description == nullptr) return;
    set_description(GetCurrentThread(), wide_from_utf8(name).c_str());
}

}  // namespace pyrelite
