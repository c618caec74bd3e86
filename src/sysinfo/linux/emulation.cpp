// Whether an emulator runs this program on Linux: the kernel's architecture against the program's.
#include "sysinfo/emulation.h"

namespace pyrelite {

Emulation read_emulation() {
    return check_emulation(program_architecture(), read_kernel_architecture("/"));
}

}  // namespace pyrelite
