#include "platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pyrelite {

struct FileLock::Handle {
    int fd;
};

FileLock::FileLock(const std::string& lock_path) {
    // Read-only is enough for flock, and works on a lock file created by another user.
    const int fd = ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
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
