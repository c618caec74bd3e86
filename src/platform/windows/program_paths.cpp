#include "platform/program_paths.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "platform/windows/wide_text.h"

namespace pyrelite {
namespace {

bool is_absolute(const std::wstring& path) {
    const bool drive = path.size() >= 3 && path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
    const bool network = path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\';
    return drive || network;
}

std::wstring environment_variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return {};
    value.resize(length);
    return value;
}

std::wstring local_app_data() {
    // The variable first, so that a user (or a test) can point it elsewhere, as XDG_DATA_HOME on Linux.
    std::wstring directory = environment_variable(L"LOCALAPPDATA");
    if (is_absolute(directory)) return directory;
    PWSTR known = nullptr;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known))) directory = known;
    CoTaskMemFree(known);
    return is_absolute(directory) ? directory : std::wstring();
}

}  // namespace

std::string executable_path() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        // A path that fills the buffer has been cut short: the call truncates rather than fails.
        if (length < buffer.size()) return utf8_from_wide(std::wstring_view(buffer.data(), length));
        if (buffer.size() >= 32768) return {};  // the longest path Windows has
        buffer.resize(buffer.size() * 2);
    }
}

std::string user_data_directory() {
    const std::wstring directory = local_app_data();
    return directory.empty() ? std::string() : utf8_from_wide(directory) + "\\Pyrelite";
}

bool directory_is_writable(const std::string& directory) {
    // Access rights on Windows are lists that only trying can answer (Program Files refuses plain
    // users although no attribute says so): create a file that vanishes when closed.
    const std::wstring folder = directory.empty() ? L"\\" : wide_from_utf8(directory);
    const std::wstring probe = folder + L"\\.pyrelite-write-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE,
                                    nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

}  // namespace pyrelite
