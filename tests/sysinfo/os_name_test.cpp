/*
 * Checks two text steps behind the operating system's name on fixed strings: joining product,
 * version and build into one line, and splitting os-release text into keys and values.
 */
#include "sysinfo/os_name.h"

#include <gtest/gtest.h>

namespace pyrelite {
namespace {

TEST(OsName, JoiningLeavesOutEmptyParts) {
    struct Case {
        const char* product;
        const char* version;
        const char* build;
        const char* expected;
    };
    // Version and build each bring their own leading space, so an empty product with version 23H2
    // gives a result that starts with a blank.
    const Case cases[] = {
        {"Windows 10 Pro", "23H2", "", "Windows 10 Pro 23H2"},  // no build: nothing appended
        {"Windows 10 Pro", "", "22631", "Windows 10 Pro (Build 22631)"},  // the Windows 11 rule is Windows's own
        {"", "23H2", "22000", " 23H2 (Build 22000)"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compose_os_name(c.product, c.version, c.build), c.expected)
            << c.product << " | " << c.version << " | " << c.build;
    }
}

TEST(OsName, OsReleaseQuotingAndComments) {
    const auto values = parse_os_release(
        "# written by the installer\n"
        "NAME=\"Fedora Linux\"\n"
        "VERSION='40 (Workstation Edition)'\n"
        "ID=fedora\n"
        "PRETTY_NAME=\"Say \\\"hi\\\" \\\\ there\"\n"
        "not an assignment\n"
        "=no key\n"
        "EMPTY=\n");
    EXPECT_EQ(values.at("NAME"), "Fedora Linux");
    EXPECT_EQ(values.at("VERSION"), "40 (Workstation Edition)");
    EXPECT_EQ(values.at("ID"), "fedora");
    EXPECT_EQ(values.at("PRETTY_NAME"), "Say \"hi\" \\ there");
    EXPECT_EQ(values.at("EMPTY"), "");
    // The comment, the line without an equals sign and the one with an empty key leave no entry,
    // while EMPTY counts although its value is empty.
    EXPECT_EQ(values.size(), 5u);
}

}  // namespace
}  // namespace pyrelite
