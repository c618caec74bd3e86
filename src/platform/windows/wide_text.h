// UTF-8, the program's text, to and from UTF-16, the text of Windows' wide-character calls.
#pragma once

#include <string>
#include <string_view>

namespace pyrelite {

// Invalid sequences become U+FFFD, as MultiByteToWideChar and WideCharToMultiByte make them.
std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace pyrelite
