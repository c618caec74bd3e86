// Text from files and from the machine, made safe to print on a terminal.
//
// A history file can come from anywhere (program folders are copied with their history), and a host
// name or an os-release value can hold any byte. Printed raw, an escape sequence in such a field can
// rewrite what the terminal shows or set its title. What people read goes through printable();
// output for programs (--json) stays exact.
#pragma once

#include <string>
#include <string_view>

namespace pyrelite {

// `text` with every control character (C0, DEL and the C1 range U+0080 to U+009F, in UTF-8 or as a
// lone byte), every bidirectional embedding, override or isolate (U+202A to U+202E, U+2066 to U+2069),
// every invisible mark that makes two different names look alike (U+200B to U+200F, U+061C, U+2060 to
// U+206F, U+FEFF) and every byte that is not part of valid UTF-8 replaced by '?', and more than two
// combining marks on one character (which would stack into the rows around it) left out. Other
// characters, including all of non-ASCII text, are kept.
std::string printable(std::string_view text);

}  // namespace pyrelite
