// Whether a standard stream is an interactive terminal, where progress may redraw one line.
#pragma once

namespace pyrelite {

enum class StandardStream { output, error };

bool is_terminal(StandardStream stream);

}  // namespace pyrelite
