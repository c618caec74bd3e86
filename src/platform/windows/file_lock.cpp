#include "platform/file_lock.h"

#include <windows.h>

#include "platform/windows/wide_text.h"

namespace pyrelite {

struct FileLock::Handle {
    HANDLE file;
};

FileLock::FileLock(const std::string& lock_path) {
    // Others may open, lock and even delete the lock file meanwhile; only the byte-range lock excludes.
    const HANDLE file = CreateFileW(wide_from_utf8(lock_path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    // A pipe or a device in the lock file's place is not a lock anyone else takes.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return;
    }
    // Locks belong to the handle, so two FileLock objects of one process exclude each other too. The
    // whole possible range is locked; without LOCKFILE_FAIL_IMMEDIATELY the call waits.
    OVERLAPPED whole_file{};
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole_file)) {
        CloseHandle(file);
        return;
    }
    handle_ = std::make_unique<Handle>(Handle{file});
}

FileLock::~FileLock() {
    if (handle_) CloseHandle(handle_->file);  // closing releases the lock
}

}  // namespace pyrelite
