/*
 * Checks the Windows wording of the system's name, where the build number decides whether a
 * product called Windows 10 is shown as Windows 11.
 */
#include "sysinfo/windows/windows_os_name.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(WindowsOsName, BuildsFrom22000OnAreWindows11) {
    // Only the build's leading digits are compared, so "22631.3880" counts as 22631, and a number
    // too long for 64 bits still counts as 22000 or later. The build is shown as given, and a
    // product without "Windows 10" in it, such as the server's, keeps its name.
    const struct {
        const char* product;
        const char* version;
        const char* build;
        const char* expected;
    } cases[] = {
        {"Windows 10 Pro", "23H2", "22000", "Windows 11 Pro 23H2 (Build 22000)"},
        {"Windows 10 Pro", "23H2", "21999", "Windows 10 Pro 23H2 (Build 21999)"},
        {"Windows 10 Pro", "23H2", "22631.3880", "Windows 11 Pro 23H2 (Build 22631.3880)"},
        {"Windows 10 Pro", "23H2", "", "Windows 10 Pro 23H2"},  // no build: unchanged, nothing appended
        {"Windows 10 Windows 10", "", "22000", "Windows 11 Windows 10 (Build 22000)"},  // the first only
        {"Windows Server 2022", "21H2", "26100", "Windows Server 2022 21H2 (Build 26100)"},
        {"Windows 10 Pro", "", "abc", "Windows 10 Pro (Build abc)"},  // no leading digits
        {"Windows 10 Pro", "", "99999999999999999999999", "Windows 11 Pro (Build 99999999999999999999999)"},
        {"", "23H2", "22000", " 23H2 (Build 22000)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(windows_os_name(c.product, c.version, c.build), c.expected)
            << c.product << " | " << c.version << " | " << c.build;
    }
}

}  // namespace
}  // namespace pyrelite
