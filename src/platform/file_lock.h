// An exclusive advisory lock that cooperating programs take around each read-modify-write of a file.
#pragma once

#include <memory>
#include <string>

namespace pyrelite {

// The lock lives on a companion file (the given path, UTF-8), created when missing, not on the data
// file itself: the data file is replaced on every write, and a lock on the replaced file would no
// longer exclude anyone. Locks taken through separate FileLock objects exclude each other, within one
// process too. The lock is released when the object is destroyed, or when the process ends.
// Something other than a regular file at the lock file's place (a FIFO, a device) fails at once.
class FileLock {
public:
    explicit FileLock(const std::string& lock_path);  // waits until the lock is held, or fails
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return handle_ != nullptr; }

private:
    struct Handle;  // the system's open lock file
    std::unique_ptr<Handle> handle_;
};

}  // namespace pyrelite
