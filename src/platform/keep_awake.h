// Keeping the machine awake while a benchmark runs. A run takes up to twenty minutes in which nobody
// touches the keyboard, longer than many machines stay idle before they suspend; a suspended run
// measures the power settings, not the processor.
#pragma once

#include <string>

namespace pyrelite {

// Asks the system not to suspend, by itself or for idleness, while the object lives; the display may
// still blank. The request ends with the object, or with the process however it ends.
//   Linux: a logind inhibitor ("sleep:idle", mode "block") on the system bus; it is a file
//   descriptor, so the kernel releases it when the process dies.
//   Windows: the thread's execution state. It belongs to the thread that made the request: create
//   and destroy the object on one thread.
// Where the system offers no way (no system bus, no logind), the object holds nothing and says why;
// a run goes on regardless. The request is answered before the constructor returns: a few
// milliseconds, at most a couple of seconds when the bus does not answer.
class KeepAwake {
public:
    KeepAwake();
    ~KeepAwake();
    KeepAwake(const KeepAwake&) = delete;
    KeepAwake& operator=(const KeepAwake&) = delete;

    bool held() const { return token_ >= 0; }
    // Why the machine is not kept awake, as a clause for the user ("the system bus is not reachable
    // (No such file or directory)"); empty while held.
    const std::string& failure() const { return failure_; }

private:
    int token_ = -1;  // Linux: the inhibitor's file descriptor; Windows: 0 while the state is set
    std::string failure_;
};

}  // namespace pyrelite
