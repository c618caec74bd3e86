#include "platform/processor_count.h"

#include <windows.h>

namespace pyrelite {

std::int32_t logical_processor_count() {
    // The standard library's count stops at the calling thread's processor group (64 processors);
    // a run uses every group.
    const DWORD count = GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
    return count == 0 ? 1 : static_cast<std::int32_t>(count);
}

}  // namespace pyrelite
