/*
 * Needs no work here, so the start-up call does nothing.
 */
#include "platform/write_signals.h"

namespace pyrelite {

void make_failed_writes_errors() {}

}  // namespace pyrelite
