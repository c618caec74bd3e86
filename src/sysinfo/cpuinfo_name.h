// The processor's name as Linux tells it, for processors without a brand string of their own (ARM).
#pragma once

#include <string>
#include <string_view>

namespace pyrelite {

// The processor's name from the text of /proc/cpuinfo and a board's device-tree model (both may be
// empty):
// - the first "model name" where the kernel gives one (x86 and 32-bit ARM kernels do);
// - else the kinds of core that the "CPU implementer" and "CPU part" lines name, from a table of
//   the common ones, in the order they are first listed: "ARM Neoverse-N1", or for a processor with
//   two kinds of core "ARM Cortex-A55 + Cortex-A76";
// - else, when a kind of core is not in the table, the device-tree model (a board's name, such as
//   "Raspberry Pi 4 Model B Rev 1.4"), which the kernel ends with a NUL;
// - else the numbers themselves, with the vendor's name where it is known: "ARM part 0xd8f".
// Empty when the text names nothing.
std::string cpu_name_from_kernel(std::string_view cpuinfo, std::string_view device_tree_model);

}  // namespace pyrelite
