/*
 * Reads a registry string in two calls, the first for its size and the second for its data, and
 * converts it to UTF-8; a failure of either call gives an empty text.
 */
#include "sysinfo/windows/registry_text.h"

#include <windows.h>

#include <cwchar>

#include "platform/windows/wide_text.h"

namespace pyrelite {

// RegGetValueW guarantees the terminator that a plain query does not.
std::string registry_text(const wchar_t* key, const wchar_t* value) {
    DWORD size = 0;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return {};
    }
    // `size` counts bytes, so 10 bytes make 5 characters plus one to spare.
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, value, RRF_RT_REG_SZ, nullptr, text.data(), &size) != ERROR_SUCCESS) {
        return {};
    }
    // Drops the terminator and the spare characters, which would otherwise be converted as part of
    // the text.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return utf8_from_wide(text);
}

}  // namespace pyrelite
