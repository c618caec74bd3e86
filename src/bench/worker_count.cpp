/*
 * Derives both worker counts from the given processor figures, with floors: 1 by default, 1024
 * when typed.
 */
#include "bench/worker_count.h"

#include <algorithm>

namespace pyrelite {

std::int32_t default_workers(const UsableProcessors& processors) {
    return std::max(1, processors.count);
}

std::int32_t max_typed_workers(const UsableProcessors& processors) {
    return std::max(max_typed_threads, processors.machine);
}

}  // namespace pyrelite
