// The name Windows gives itself, from the three registry values that make it up.
#pragma once

#include <string>

namespace pyrelite {

// compose_os_name of the three values, after one correction: Windows 11 still calls itself
// "Windows 10" in ProductName, so from build 22000 on (the first Windows 11 build; the build's
// leading decimal digits count) the first "Windows 10" becomes "Windows 11".
std::string windows_os_name(const std::string& product, const std::string& display_version,
                            const std::string& build);

}  // namespace pyrelite
