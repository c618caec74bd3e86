// Where the history file lives.
#include "history/history_path.h"
#include "history/history_store.h"
#include "support/other_user.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace pyrelite {
namespace {

// These tests go from plain text to real files: deriving a path from an executable's name,
// choosing between the program's folder and the user's data folder, and finally opening a store on
// the chosen location. That choice depends on environment variables, so the tests that check it
// set them through ScopedEnvironment, which puts the old values back before the next test. This
// first test needs no files: the path is cut at its last slash or backslash and "/history.json" is
// appended.
TEST(HistoryPath, IsTheExecutablesDirectoryPlusHistoryJson) {
    // Whichever separator comes last decides the cut: "mixed/dir\sub/pyrelite" keeps
    // "mixed/dir\sub", while "mixed/dir\pyrelite" keeps "mixed/dir". For "/pyrelite" nothing is
    // left before the separator, which still gives the correct "/history.json".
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
    // A null value removes the variable, which is different from setting it to an empty string.
    ScopedEnvironment(const char* name, const char* value) : name_(name) {
        // The old text is copied before the change, because the pointer from getenv may no longer
        // be valid after setenv or unsetenv.
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // Objects for the same variable must end in the reverse order of their creation, as nested
    // scopes do, or an outdated value would be put back.
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    // Not a copy: the name must outlive this object, as the string literals used here do.
    const char* name_;
    // Empty when the variable was unset, so that the destructor unsets it again rather than
    // leaving it set to "".
    std::optional<std::string> previous_;
};

TEST(HistoryPath, UserDataDirectoryFollowsXdgDataHome) {
    ScopedEnvironment home("HOME", "/home/tester");
    {
        // The inner block ends this setting before the loop below makes its own.
        ScopedEnvironment data("XDG_DATA_HOME", "/data/tester");
        EXPECT_EQ(user_data_history_path(), "/data/tester/pyrelite/history.json");
    }
    // Unset, empty and relative values all fall back to the folder under HOME. The cast gives the
    // list a single element type; a bare nullptr beside string literals would not compile.
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnvironment data("XDG_DATA_HOME", unusable);
        EXPECT_EQ(user_data_history_path(), "/home/tester/.local/share/pyrelite/history.json")
            << (unusable ? unusable : "(unset)");
    }
}

struct LocationCase {
    const char* name;
    // A leading slash means the path is used as it stands and its folder is not created.
    const char* exe;  // in the scratch folder, which is writable
    bool installed;   // the install marker is in place
    HistoryPlace place;
};

void PrintTo(const LocationCase& c, std::ostream* out) {
    *out << c.name;
}

class HistoryLocationRule : public ::testing::TestWithParam<LocationCase> {};

// The expected path follows from the expected place: beside the program for one, and the same data
// folder for both other places.
TEST_P(HistoryLocationRule, BesideTheProgramUnlessInstalledOrNotWritable) {
    const LocationCase& c = GetParam();
    testing::ScratchDirectory dir;
    // setenv copies the text, so the temporary string may end with this statement. The test itself
    // does not create this folder.
    ScopedEnvironment data("XDG_DATA_HOME", dir.file("data").c_str());
    // Root may write anywhere, so a directory that does not exist stands in for an unwritable one.
    const bool writable = c.exe[0] != '/';
    const std::string exe = writable ? dir.file(c.exe) : std::string(c.exe);
    // The program's folder must exist to count as writable; the executable itself is not created.
    if (writable) std::filesystem::create_directories(std::filesystem::path(exe).parent_path());
    if (c.installed) {
        const std::filesystem::path marker = install_marker_path(exe);
        std::filesystem::create_directories(marker.parent_path());
        testing::write_text(marker.string(), "installed");
    }
    const HistoryLocation location = history_location(exe);
    EXPECT_EQ(location.place, c.place);
    EXPECT_EQ(location.path, c.place == HistoryPlace::beside_program ? history_path_for_executable(exe)
                                                                      : dir.file("data/pyrelite/history.json"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryLocationRule,
    ::testing::Values(
        LocationCase{"a build tree", "build/bin/pyrelite-cli", false, HistoryPlace::beside_program},
        LocationCase{"an unpacked folder", "pyrelite-1.1.0-linux-arm64/pyrelite-cli", false,
                     HistoryPlace::beside_program},
        LocationCase{"an installed copy", "prefix/bin/pyrelite-cli", true, HistoryPlace::installed_copy},
        LocationCase{"a folder that is not writable", "/nonexistent-pyrelite-dir/bin/pyrelite-cli", false,
                     HistoryPlace::folder_not_writable}));

// A history that root recorded beside the program (`sudo pyrelite-cli run` in /opt/pyrelite), where
// the user cannot write: the user's runs go to the data folder, and those beside the program are
// still listed, before them, and never written.
TEST(HistoryPath, AHistoryBesideAProgramWhoseFolderIsNotWritableIsListedReadOnly) {
    // Root is also needed for the chown below.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    // The second round has no history beside the program; the read-only path must then be empty
    // and the count 0.
    for (const bool left_beside : {true, false}) {
        testing::ScratchDirectory dir;
        // The other user must be able to pass through the scratch folder to reach the two folders
        // inside it.
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string program_folder = dir.file("opt");  // root's
        std::filesystem::create_directory(program_folder);
        const std::string exe = program_folder + "/pyrelite-cli";
        testing::write_text(exe, "");
        const std::string beside = program_folder + "/history.json";
        if (left_beside) testing::write_text(beside, R"({"runs": [{"type": "single", "score": 812}]})");
        const std::string data = dir.file("data");
        std::filesystem::create_directory(data);
        // Gives the user a folder in which "pyrelite/history.json" can be created.
        ASSERT_EQ(::chown(data.c_str(), testing::nobody_uid, testing::nobody_uid), 0);
        ScopedEnvironment data_home("XDG_DATA_HOME", data.c_str());

        // All that the user's side saw is packed into one string and compared afterwards. With a
        // history beside the program, the part after the two paths reads "1|812 905 saved": one
        // read-only run, listed before the new one. Each score is followed by a space, hence the
        // one before "saved".
        const auto seen = testing::as_user(testing::nobody_uid, [&] {
            const HistoryLocation location = history_location(exe);
            HistoryStore store(location.path, location.read_only_path);
            store.load();
            store.add(HistoryEntry{.type = RunType::multi, .score = 905});
            std::string scores;
            for (const HistoryEntry& entry : store.entries()) scores += std::to_string(entry.score) + " ";
            return location.path + "|" + location.read_only_path + "|" + std::to_string(store.read_only_count()) +
                   "|" + scores + (store.save_failed() ? store.save_error() : "saved");
        });
        // The result must be checked before it is dereferenced below.
        ASSERT_TRUE(seen);
        const std::string recorded_in = data + "/pyrelite/history.json";
        EXPECT_EQ(*seen, left_beside ? recorded_in + "|" + beside + "|1|812 905 saved" : recorded_in + "||0|905 saved");
        if (left_beside) {
            // Compares the text itself, so even a rewrite holding the same run would be noticed if
            // its formatting differed.
            EXPECT_EQ(testing::read_text(beside), R"({"runs": [{"type": "single", "score": 812}]})");
        }
    }
}

// The marker is where installing puts it, beside the programs' folder, in the layout every prefix has.
TEST(HistoryPath, TheInstallMarkerIsAmongTheInstalledData) {
    // Normalising both removes any ".." steps, so the test fixes where the marker is, not how its
    // path is spelled.
    EXPECT_EQ(std::filesystem::path(install_marker_path("/opt/pyrelite/bin/pyrelite-cli")).lexically_normal(),
              "/opt/pyrelite/share/pyrelite/installed.txt");
}

// The link in /proc names the running binary whatever the current directory is, so the expected
// path does not depend on where the tests are started.
TEST(HistoryPath, DefaultIsBesideTheRunningExecutable) {
    // The test executable sits in the (writable) build tree.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(default_history_path(), (exe.parent_path() / "history.json").string());
}

}  // namespace
}  // namespace pyrelite
