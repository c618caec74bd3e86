#include "platform/keep_awake.h"

#include <windows.h>

namespace pyrelite {

KeepAwake::KeepAwake() {
    // The system may not sleep while this thread's state asks so; the display may still turn off.
    if (SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED) != 0) {
        token_ = 0;
    } else {
        failure_ = "Windows refused the request (SetThreadExecutionState, error " + std::to_string(GetLastError()) + ")";
    }
}

KeepAwake::~KeepAwake() {
    if (token_ >= 0) SetThreadExecutionState(ES_CONTINUOUS);
}

}  // namespace pyrelite
