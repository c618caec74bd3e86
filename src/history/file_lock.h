// An exclusive advisory lock that cooperating programs take around each read-modify-write of a file.
#pragma once

#include <string>

namespace pyrelite {

// The lock lives on a companion file (the given path), not on the data file itself: the data file is
// replaced by rename on every write, and a lock on the replaced file would no longer exclude anyone.
// Locks taken through separate FileLock objects exclude each other, within one process too.
class FileLock {
public:
    explicit FileLock(const std::string& lock_path);  // waits until the lock is held, or fails
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace pyrelite
