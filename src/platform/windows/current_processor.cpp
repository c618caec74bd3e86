#include "platform/current_processor.h"

#include <windows.h>

namespace pyrelite {

std::int32_t current_logical_processor() {
    // Numbered across processor groups, as the processors are counted for the worker count: the
    // processors of the groups before this one come first.
    PROCESSOR_NUMBER number{};
    GetCurrentProcessorNumberEx(&number);
    std::int32_t first_of_group = 0;
    for (WORD group = 0; group < number.Group; ++group) {
        first_of_group += static_cast<std::int32_t>(GetActiveProcessorCount(group));
    }
    return first_of_group + number.Number;
}

}  // namespace pyrelite
