#include "platform/current_processor.h"

#include <sched.h>

namespace pyrelite {

std::int32_t current_logical_processor() {
    const int processor = sched_getcpu();  // a vDSO call: no system call on common machines
    return processor >= 0 ? processor : -1;
}

}  // namespace pyrelite
