// A save never destroys runs: not when the write fails, and not when the file on disk is not a
// history the program can read.
#include "entry_printer.h"
#include "history/history_store.h"
#include "saved_runs.h"
#include "support/file_size_limit.h"
#include "support/other_user.h"
#include "support/recorded_runs.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pyrelite {
namespace {

using testing::recorded_single_run;

using testing::FileSizeLimit;
using testing::runs_in;

// `path` + ".bad-YYYYMMDD-HHMMSS"
bool is_set_aside_name(const std::string& name, const std::string& path) {
    const std::string prefix = path + ".bad-";
    const std::string stamp = name.substr(std::min(name.size(), prefix.size()));
    if (name.compare(0, prefix.size(), prefix) != 0 || stamp.size() != 15 || stamp[8] != '-') return false;
    for (std::size_t i = 0; i < stamp.size(); ++i) {
        if (i != 8 && (stamp[i] < '0' || stamp[i] > '9')) return false;
    }
    return true;
}

TEST(HistoryFailedWrite, LeavesThePreviousFileWholeAndRetriesOnTheNextSave) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    store.add(recorded_single_run(1));
    const std::string before = testing::read_text(store.path());
    {
        FileSizeLimit limit(before.size() + 16);  // the file with two runs no longer fits
        store.add(recorded_single_run(2));
        EXPECT_TRUE(store.save_failed());
        EXPECT_EQ(testing::read_text(store.path()), before);
        EXPECT_EQ(store.entries(),
                  (std::vector<HistoryEntry>{recorded_single_run(1), recorded_single_run(2)}));  // shown all the same
        EXPECT_EQ(store.save_error(), "File too large");  // the system's words, for the user
        EXPECT_EQ(store.unsaved_runs(), std::vector<HistoryEntry>{recorded_single_run(2)});
        // No temporary file is left behind.
        EXPECT_EQ(dir.file_names(), (std::vector<std::string>{"history.json", "history.json.lock"}));
    }
    store.save();
    EXPECT_FALSE(store.save_failed());
    EXPECT_EQ(store.save_error(), "");
    EXPECT_EQ(store.unsaved_changes(), 0u);
    EXPECT_EQ(runs_in(store.path()), (std::vector<HistoryEntry>{recorded_single_run(1), recorded_single_run(2)}));
}

TEST(HistoryFailedWrite, PendingChangesSurviveFailuresAndMergeWithOtherWriters) {
    testing::ScratchDirectory dir;
    HistoryStore window(dir.file("history.json"));
    window.add(recorded_single_run(1));
    HistoryStore runner(window.path());
    runner.load();
    {
        FileSizeLimit limit(8);  // no history fits
        window.add(recorded_single_run(2));
        window.remove(0);
        EXPECT_TRUE(window.save_failed());
        EXPECT_EQ(window.entries(), std::vector<HistoryEntry>{recorded_single_run(2)});
        EXPECT_EQ(window.unsaved_changes(), 2u);
        EXPECT_EQ(window.unsaved_runs(), std::vector<HistoryEntry>{recorded_single_run(2)});  // a deletion is no run
    }
    runner.add(recorded_single_run(3));  // recorded while the window's changes were still pending
    window.save();
    EXPECT_FALSE(window.save_failed());
    const std::vector<HistoryEntry> expected{recorded_single_run(3), recorded_single_run(2)};
    EXPECT_EQ(window.entries(), expected);
    EXPECT_EQ(runs_in(window.path()), expected);
}

// Undoing a deletion: one that reached the file is written back where it was, even after another
// program's run was added; one whose save failed is withdrawn, leaving nothing pending.
TEST(HistoryRestore, PutsADeletedRunBackOrWithdrawsAnUnsavedDeletion) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    for (int i = 1; i <= 3; ++i) store.add(recorded_single_run(i));
    HistoryStore other(store.path());
    other.load();

    store.remove(1);
    other.add(recorded_single_run(4));
    store.restore(recorded_single_run(2), 1);
    const std::vector<HistoryEntry> all{recorded_single_run(1), recorded_single_run(2), recorded_single_run(3),
                                        recorded_single_run(4)};
    EXPECT_EQ(store.entries(), all);
    EXPECT_EQ(runs_in(store.path()), all);
    {
        FileSizeLimit limit(8);  // no history fits
        store.remove(0);
        EXPECT_TRUE(store.save_failed());
        store.restore(recorded_single_run(1), 0);
        EXPECT_FALSE(store.save_failed()) << "the file already holds what is shown";
        EXPECT_EQ(store.unsaved_changes(), 0u);
        EXPECT_EQ(store.entries(), all);
    }
    EXPECT_EQ(runs_in(store.path()), all);
}

// The user's data directory is created on first use; when it cannot be, the run stays in memory and
// reaches the file once the way is clear.
TEST(HistoryFailedWrite, AMissingDirectoryIsCreatedAndABlockedOneRetried) {
    testing::ScratchDirectory dir;
    testing::write_text(dir.file("blocker"), "a file where a directory should be");
    HistoryStore blocked(dir.file("blocker/pyrelite/history.json"));
    blocked.add(recorded_single_run(1));
    EXPECT_TRUE(blocked.save_failed());
    EXPECT_EQ(blocked.entries(), std::vector<HistoryEntry>{recorded_single_run(1)});

    std::filesystem::remove(dir.file("blocker"));
    blocked.add(recorded_single_run(2));
    EXPECT_FALSE(blocked.save_failed());
    EXPECT_EQ(runs_in(blocked.path()), (std::vector<HistoryEntry>{recorded_single_run(1), recorded_single_run(2)}));
}

struct BadFileCase {
    const char* name;
    std::string content;
    const char* reason;  // what the user is told
};

void PrintTo(const BadFileCase& c, std::ostream* out) {
    *out << c.name;
}

constexpr const char* malformed = "it is not valid JSON, or a run in it holds a value of the wrong kind";
constexpr const char* no_runs = "it holds no list of runs";

class HistoryBadFile : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(HistoryBadFile, IsSetAsideBeforeTheFirstSave) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    testing::write_text(path, GetParam().content);
    HistoryStore store(path);
    store.load();
    EXPECT_TRUE(store.load_failed());
    EXPECT_EQ(store.load_error(), GetParam().reason);
    EXPECT_TRUE(store.set_aside_path().empty());  // loading alone leaves the file where it is

    store.add(recorded_single_run(1));
    EXPECT_FALSE(store.save_failed());
    EXPECT_FALSE(store.load_failed());
    EXPECT_EQ(store.load_error(), GetParam().reason);  // why it was set aside
    EXPECT_TRUE(is_set_aside_name(store.set_aside_path(), path)) << store.set_aside_path();
    EXPECT_EQ(testing::read_text(store.set_aside_path()), GetParam().content);
    EXPECT_EQ(runs_in(path), std::vector<HistoryEntry>{recorded_single_run(1)});
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryBadFile,
                         ::testing::Values(BadFileCase{"a typo", "{\"runs\": [{\"score\": 812,}]}", malformed},
                                           BadFileCase{"a truncated file", "{\"runs\": [{\"score\": 8", malformed},
                                           BadFileCase{"a run with a wrong value", R"({"runs": [{"score": "812"}]})",
                                                       malformed},
                                           BadFileCase{"other JSON", R"([{"score": 812}])", no_runs},
                                           BadFileCase{"runs not an array", R"({"runs": {"score": 812}})", no_runs}));

TEST(HistoryBadFileTwice, EachBadFileKeepsItsOwnName) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    std::vector<std::string> set_aside;
    for (const char* bad : {"first typo", "second typo"}) {
        testing::write_text(path, bad);
        HistoryStore store(path);
        store.load();
        store.add(recorded_single_run(1));
        ASSERT_FALSE(store.save_failed());
        set_aside.push_back(store.set_aside_path());
    }
    ASSERT_NE(set_aside[0], set_aside[1]);
    EXPECT_EQ(testing::read_text(set_aside[0]), "first typo");
    EXPECT_EQ(testing::read_text(set_aside[1]), "second typo");
}

// A hand edit with a typo while the program runs: the edited file is kept aside, and the runs the
// program had read before are written again with the new one.
TEST(HistoryBadFileLater, KeepsTheRunsReadBefore) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    HistoryStore store(path);
    store.add(recorded_single_run(1));
    testing::write_text(path, "{\"runs\": [ oops");
    store.add(recorded_single_run(2));
    EXPECT_FALSE(store.save_failed());
    EXPECT_EQ(testing::read_text(store.set_aside_path()), "{\"runs\": [ oops");
    EXPECT_EQ(runs_in(path), (std::vector<HistoryEntry>{recorded_single_run(1), recorded_single_run(2)}));
}

// `sudo pyrelite-cli run` in a user's folder: the saves of root must leave a history that its user
// can still write. The file keeps its owner, group and mode; a new one takes its folder's owner. (The
// tests run as root, here and in CI.)
TEST(HistoryOwnership, ASaveByRootKeepsTheOwnerGroupAndModeOfTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files to other users";
    constexpr uid_t folder_owner = 65533, file_owner = 65534;
    const struct {
        const char* name;
        bool file_exists;
        uid_t expected_owner;
        mode_t expected_mode;  // 0: whatever the umask gives
    } cases[] = {
        {"another user's file", true, file_owner, 0640},
        {"a new file in another user's folder", false, folder_owner, 0},
    };
    for (const auto& c : cases) {
        testing::ScratchDirectory dir;
        const std::string folder = dir.file("user");
        ASSERT_TRUE(std::filesystem::create_directory(folder));
        ASSERT_EQ(::chown(folder.c_str(), folder_owner, folder_owner), 0);
        const std::string path = folder + "/history.json";
        if (c.file_exists) {
            testing::write_text(path, R"({"runs": [{"score": 1}]})");
            ASSERT_EQ(::chown(path.c_str(), file_owner, file_owner), 0);
            ASSERT_EQ(::chmod(path.c_str(), c.expected_mode), 0);
        }
        HistoryStore store(path);
        store.load();
        store.add(recorded_single_run(2));
        ASSERT_FALSE(store.save_failed()) << c.name << ": " << store.save_error();
        struct stat saved {};
        ASSERT_EQ(::stat(path.c_str(), &saved), 0);
        EXPECT_EQ(saved.st_uid, c.expected_owner) << c.name;
        EXPECT_EQ(saved.st_gid, c.expected_owner) << c.name;
        if (c.expected_mode != 0) {
            EXPECT_EQ(saved.st_mode & 07777, c.expected_mode) << c.name;
        }
        EXPECT_EQ(runs_in(path).size(), c.file_exists ? 2u : 1u) << c.name;
    }
}

// What a save says when another user's file or folder refuses it: whose it is and the command that
// gives it back. Tried by a child process that has become the user "nobody".
TEST(HistoryOwnership, ASaveRefusedForItsOwnerNamesTheOwnerAndTheFix) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can act as another user";
    constexpr uid_t nobody = testing::nobody_uid;
    const struct {
        const char* name;
        uid_t file_owner;    // the folder is root's
        bool blames_folder;  // else the file
    } cases[] = {
        {"root's file", 0, false},
        {"the user's own file in root's folder", nobody, true},
    };
    for (const auto& c : cases) {
        testing::ScratchDirectory dir;
        ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
        const std::string path = dir.file("history.json");
        {
            HistoryStore by_root(path);
            by_root.add(recorded_single_run(1));  // leaves the lock file, which any user may open to lock
        }
        ASSERT_EQ(::chmod((path + ".lock").c_str(), 0644), 0);
        ASSERT_EQ(::chown(path.c_str(), c.file_owner, c.file_owner), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

        const std::optional<std::string> said = testing::as_user(nobody, [&] {
            HistoryStore store(path);
            store.load();
            store.add(recorded_single_run(2));
            return store.save_failed() ? store.save_error() : std::string("saved");
        });
        ASSERT_TRUE(said) << c.name;
        const std::string blocked = c.blames_folder ? dir.path() : path;
        EXPECT_EQ(*said, "Permission denied; " + blocked + " is owned by root: sudo chown " +
                             testing::user_name(nobody) + " " + blocked)
            << c.name;
        EXPECT_EQ(runs_in(path).size(), 1u) << c.name;
    }
}

}  // namespace
}  // namespace pyrelite
