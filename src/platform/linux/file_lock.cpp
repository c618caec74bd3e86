#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pyrelite {

struct FileLock::Handle {
    int fd;
};

FileLock::FileLock(const std::string& lock_path) {
    // Read-only is enough for flock, and works on a lock file created by another user. O_NONBLOCK
    // keeps open() from waiting for a writer when something has put a FIFO in the lock file's place;
    // only a regular file is taken as the lock.
    const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return;
    }
    int result;
    do {
        result = ::flock(fd, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd);
        return;
    }
    handle_ = std::make_unique<Handle>(Handle{fd});
}

FileLock::~FileLock() {
    if (handle_) ::close(handle_->fd);  // closing releases the lock
}

}  // namespace pyrelite
