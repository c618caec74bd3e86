// The registry's text values, for the readers of this machine's facts on Windows.
#pragma once

#include <string>

namespace pyrelite {

// A text value under HKEY_LOCAL_MACHINE, as UTF-8; empty when the key or value is missing.
std::string registry_text(const wchar_t* key, const wchar_t* value);

}  // namespace pyrelite
