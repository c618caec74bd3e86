// How many workers a run or a stability test gets: one per processor this process may use unless the
// user types a count, and how many a typed count may be at most. The runner's `run`, `stress` and
// `scaling` and the window all ask here, so that no front end limits a count by another rule.
#pragma once

#include <cstdint>

#include "platform/processor_count.h"

namespace pyrelite {

// A typed count above both this and the machine's logical processors is a slip of the keyboard:
// refusing it keeps the programs from starting millions of threads, each with a stack of its own.
inline constexpr std::int32_t max_typed_threads = 1024;

// One worker per processor this process may use: more would only take turns, and a run's thread count
// would claim a machine it did not measure. Never limited.
std::int32_t default_workers(const UsableProcessors& processors);

// The most workers a user may type. A process held to fewer processors than the machine has may still
// ask for one per processor of the machine (they take turns, and are told so): the limit is the
// machine's, not the process's.
std::int32_t max_typed_workers(const UsableProcessors& processors);

}  // namespace pyrelite
