#include "platform/processor_count.h"

#include <algorithm>
#include <thread>

namespace pyrelite {

std::int32_t logical_processor_count() {
    return static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace pyrelite
