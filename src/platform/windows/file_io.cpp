#include "platform/file_io.h"

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/temporary_files.h"
#include "platform/utf8_path.h"
#include "platform/windows/wide_text.h"

namespace pyrelite {

const std::string_view native_line_break = "\r\n";

namespace {

class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (valid()) CloseHandle(handle_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        const HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }

private:
    HANDLE handle_;
};

// Sharing everything lets another program replace, rename or delete the file while it is read here,
// as on Linux; a reader never makes a writer's save fail.
HANDLE open_for_reading(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FileReadStatus status_of_failed_open(DWORD error = GetLastError()) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? FileReadStatus::absent
                                                                            : FileReadStatus::unreadable;
}

bool read_all(HANDLE file, std::string& bytes, std::size_t max_bytes) {
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &count, nullptr)) return false;
        if (count == 0) return true;
        bytes.append(buffer, count);
        if (bytes.size() > max_bytes) return false;
    }
}

bool write_all(HANDLE file, std::string_view text) {
    while (!text.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

// A fresh name beside `path`. CREATE_NEW makes sure the file is ours, even beside a temporary file
// that a crashed writer left behind. Write-through sends the data to the disk, not only the cache.
HANDLE create_temporary_beside(const std::string& path, std::wstring& temporary_path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_path = wide_from_utf8(temporary_path_beside(path, GetCurrentProcessId(), attempt));
        const HANDLE file = CreateFileW(temporary_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
    }
    return INVALID_HANDLE_VALUE;
}

bool write_and_flush(HANDLE file, const std::string& text) {
    const bool written = write_all(file, text) && FlushFileBuffers(file);
    return CloseHandle(file) && written;
}

// ReplaceFileW keeps the replaced file's attributes and security; a file that does not exist yet
// takes the new one's name by an ordinary move. Both replace atomically on the same volume.
// ReplaceFileW gives the new file the replaced one's owner, access list and attributes, so a save keeps
// them as the Linux side does by hand; a file new to its folder takes the folder's inherited access list.
bool move_into_place(const std::wstring& temporary_path, const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES &&
        ReplaceFileW(path.c_str(), temporary_path.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                     nullptr)) {
        return true;
    }
    return MoveFileExW(temporary_path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

// The system's words for an error code, without the line break and full stop it ends them with.
std::string system_message(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr) return "error " + std::to_string(error);
    std::string message = utf8_from_wide(std::wstring(text, length));
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

}  // namespace

FileContent read_whole_file(const std::string& path) {
    const FileHandle file(open_for_reading(wide_from_utf8(path)));
    if (!file.valid()) return {status_of_failed_open(), {}};
    FileContent content{FileReadStatus::read, {}};
    if (!read_all(file.get(), content.bytes, content.bytes.max_size())) content = {FileReadStatus::unreadable, {}};
    return content;
}

FileContent read_regular_file(const std::string& path, std::size_t max_bytes) {
    // A directory cannot be opened this way at all; pipes and devices (NUL, CON, COM1) open, and are
    // told apart by their type before anything is read.
    const FileHandle file(open_for_reading(wide_from_utf8(path)));
    if (!file.valid()) return {status_of_failed_open(), {}};
    LARGE_INTEGER size{};
    if (GetFileType(file.get()) != FILE_TYPE_DISK || !GetFileSizeEx(file.get(), &size) ||
        static_cast<std::uint64_t>(size.QuadPart) > max_bytes) {
        return {FileReadStatus::unreadable, {}};
    }
    FileContent content{FileReadStatus::read, {}};
    if (!read_all(file.get(), content.bytes, max_bytes)) content = {FileReadStatus::unreadable, {}};
    return content;
}

FileReadStatus read_file_in_pieces(const std::string& path, const std::function<bool(std::string_view)>& take,
                                   std::string* why_not) {
    const auto failed = [why_not](FileReadStatus status, DWORD error) {
        if (why_not != nullptr) *why_not = system_message(error);
        return status;
    };
    const std::wstring wide_path = wide_from_utf8(path);
    const DWORD attributes = GetFileAttributesW(wide_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileReadStatus::folder;
    }
    const FileHandle file(open_for_reading(wide_path));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        return failed(status_of_failed_open(error), error);
    }
    char buffer[65536];
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(file.get(), buffer, sizeof buffer, &count, nullptr)) {
            // A pipe whose writer has closed its end says so instead of reading nothing.
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) return FileReadStatus::read;
            return failed(FileReadStatus::unreadable, error);
        }
        if (count == 0 || !take(std::string_view(buffer, count))) return FileReadStatus::read;
    }
}

std::string resolve_links(const std::string& path) {
    const std::wstring wide_path = wide_from_utf8(path);
    const DWORD attributes = GetFileAttributesW(wide_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) return path;
    // Opening follows the links; the handle then names the file at their end. A folder does not open
    // this way, and pipes and devices are told apart by their type.
    const FileHandle file(CreateFileW(wide_path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid() || GetFileType(file.get()) != FILE_TYPE_DISK) return path;
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0 || length > 32768) return path;
        if (length < buffer.size()) {
            buffer.resize(length);
            break;
        }
        buffer.resize(length + 1);  // the size needed, terminator included
    }
    // The answer is in the long-path form: \\?\C:\... or \\?\UNC\server\share\...
    std::wstring final_path(buffer.begin(), buffer.end());
    if (final_path.starts_with(L"\\\\?\\UNC\\")) {
        final_path = L"\\\\" + final_path.substr(8);
    } else if (final_path.starts_with(L"\\\\?\\")) {
        final_path = final_path.substr(4);
    }
    return utf8_from_wide(final_path);
}

bool write_file_atomically(const std::string& link_or_file, const std::string& text, std::string* why_not, FileAccess) {
    const auto failed = [why_not](DWORD error) {
        if (why_not != nullptr) *why_not = system_message(error);
        return false;
    };
    const std::string path = resolve_links(link_or_file);
    const std::wstring wide_path = wide_from_utf8(path);
    const DWORD attributes = GetFileAttributesW(wide_path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        if (why_not != nullptr) *why_not = not_a_regular_file;
        return false;
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return failed(ERROR_ACCESS_DENIED);
    }
    std::wstring temporary_path;
    FileHandle file(create_temporary_beside(path, temporary_path));
    if (!file.valid()) return failed(GetLastError());
    if (!write_and_flush(file.release(), text) || !move_into_place(temporary_path, wide_path)) {
        const DWORD error = GetLastError();
        DeleteFileW(temporary_path.c_str());
        return failed(error);
    }
    return true;
}

std::string ownership_problem(const std::string&) {
    // The refusal's own words ("Access is denied") are all there is: an access list names no single owner
    // whose change would help, and no command like chown clears it.
    return {};
}

bool create_private_directories(const std::string& path) {
    // A user's own folders (%LOCALAPPDATA%) keep what is made in them to that user already.
    std::error_code error;
    std::filesystem::create_directories(path_from_utf8(path), error);
    return !error && std::filesystem::is_directory(path_from_utf8(path), error);
}

bool readable_by_others(const std::string&) {
    return false;
}

bool standard_input_is_folder() {
    return false;  // the command prompt refuses to redirect a folder into a program
}

}  // namespace pyrelite
