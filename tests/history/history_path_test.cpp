// Where the history file lives.
#include "history/history_path.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace pyrelite {
namespace {

TEST(HistoryPath, IsTheExecutablesDirectoryPlusHistoryJson) {
    const struct {
        const char* exe_path;
        const char* history_path;
    } cases[] = {
        {"/usr/local/bin/pyrelite-cli", "/usr/local/bin/history.json"},
        {"build/src/app/pyrelite", "build/src/app/history.json"},
        {"pyrelite-cli", "./history.json"},  // no separator: the current directory
        {"", "./history.json"},
        {"/pyrelite", "/history.json"},
        {"C:\\Tools\\Pyrelite\\pyrelite.exe", "C:\\Tools\\Pyrelite/history.json"},
        {"mixed/dir\\sub/pyrelite", "mixed/dir\\sub/history.json"},
        {"mixed/dir\\pyrelite", "mixed/dir/history.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(history_path_for_executable(c.exe_path), c.history_path) << c.exe_path;
    }
}

// Sets an environment variable for the length of a test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> previous_;
};

TEST(HistoryPath, UserDataDirectoryFollowsXdgDataHome) {
    ScopedEnvironment home("HOME", "/home/tester");
    {
        ScopedEnvironment data("XDG_DATA_HOME", "/data/tester");
        EXPECT_EQ(user_data_history_path(), "/data/tester/pyrelite/history.json");
    }
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnvironment data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(user_data_history_path(), "/home/tester/.local/share/pyrelite/history.json")
            << (unusable ? unusable : "(unset)");
    }
}

TEST(HistoryPath, StaysBesideTheExecutableWhereThatDirectoryIsWritable) {
    testing::ScratchDirectory dir;
    ScopedEnvironment data("XDG_DATA_HOME", "/data/tester");
    EXPECT_EQ(writable_history_path(dir.file("pyrelite-cli")), dir.file("history.json"));
}

// Root may write anywhere, so a directory that does not exist stands in for an unwritable one.
TEST(HistoryPath, MovesToTheUserDataDirectoryWhereTheExecutablesIsNotWritable) {
    testing::ScratchDirectory dir;
    ScopedEnvironment data("XDG_DATA_HOME", dir.path().c_str());
    EXPECT_EQ(writable_history_path("/nonexistent-pyrelite-dir/bin/pyrelite-cli"),
              dir.file("pyrelite/history.json"));
}

TEST(HistoryPath, DefaultIsBesideTheRunningExecutable) {
    // The test executable sits in the (writable) build tree.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(default_history_path(), (exe.parent_path() / "history.json").string());
}

}  // namespace
}  // namespace pyrelite
