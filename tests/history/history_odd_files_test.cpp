// What may stand where history.json should be: a FIFO, a device, a folder, a file far too large, a
// link to the real file elsewhere, the temporary files of writers that crashed. Nothing blocks,
// nothing is lost, and what cannot be read is set aside like any unreadable history.
#include "entry_printer.h"
#include "history/history_store.h"
#include "saved_runs.h"
#include "support/recorded_runs.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pyrelite {
namespace {

namespace fs = std::filesystem;

using testing::recorded_single_run;

using testing::runs_in;

mode_t file_type(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? (status.st_mode & S_IFMT) : 0;
}

// Runs `action` and tells whether it ended within 10 s (a blocked call never ends). A call stuck
// opening the FIFO at `fifo` is then released by opening its other end, so that the test fails
// rather than hangs.
bool ends_without_blocking(const std::function<void()>& action, const std::string& fifo) {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    std::thread worker([&] {
        action();
        done.set_value();
    });
    const bool in_time = finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!in_time) {
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
    }
    worker.join();
    return in_time;
}

struct OddFileCase {
    const char* name;
    void (*make)(const std::string& path);
    mode_t type;         // what stands at the path, and is found again where it was set aside
    const char* reason;  // what the user is told
};

void PrintTo(const OddFileCase& c, std::ostream* out) {
    *out << c.name;
}

const OddFileCase odd_files[] = {
    {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, S_IFIFO,
     "it is not a regular file"},
    {"a link to a device that never ends",
     [](const std::string& path) { ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); }, S_IFLNK,
     "it is not a regular file"},
    {"a folder", [](const std::string& path) { fs::create_directory(path); }, S_IFDIR, "it is not a regular file"},
    // Sparse: it takes no room on the disk.
    {"a file larger than 64 MB",
     [](const std::string& path) {
         testing::write_text(path, R"({"runs": []})");
         fs::resize_file(path, (64u << 20) + 1);
     },
     S_IFREG, "it is larger than 64 MB"},
};

class HistoryOddFile : public ::testing::TestWithParam<OddFileCase> {};

TEST_P(HistoryOddFile, IsUnreadableWithoutBlockingAndSetAsideByTheFirstSave) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    GetParam().make(path);
    HistoryStore store(path);
    ASSERT_TRUE(ends_without_blocking([&] { store.load(); }, path));
    EXPECT_TRUE(store.load_failed());
    EXPECT_EQ(store.load_error(), GetParam().reason);
    EXPECT_TRUE(store.entries().empty());

    ASSERT_TRUE(ends_without_blocking([&] { store.add(recorded_single_run(1)); }, path));
    EXPECT_FALSE(store.save_failed());
    ASSERT_FALSE(store.set_aside_path().empty());
    EXPECT_EQ(file_type(store.set_aside_path()), GetParam().type);
    EXPECT_EQ(file_type(path), S_IFREG);
    EXPECT_EQ(runs_in(path), std::vector<HistoryEntry>{recorded_single_run(1)});
}

INSTANTIATE_TEST_SUITE_P(Cases, HistoryOddFile, ::testing::ValuesIn(odd_files));

// The lock file is not the history: something odd in its place makes saves fail, at once and without
// touching anything, until it is cleared away.
TEST(HistoryOddLockFile, FailsTheSaveAtOnce) {
    for (const char* odd : {"FIFO", "link to a device"}) {
        SCOPED_TRACE(odd);
        testing::ScratchDirectory dir;
        const std::string path = dir.file("history.json");
        const std::string lock_path = path + ".lock";
        if (std::string(odd) == "FIFO") {
            ASSERT_EQ(::mkfifo(lock_path.c_str(), 0600), 0);
        } else {
            ASSERT_EQ(::symlink("/dev/zero", lock_path.c_str()), 0);
        }
        HistoryStore store(path);
        ASSERT_TRUE(ends_without_blocking([&] { store.add(recorded_single_run(1)); }, lock_path));
        EXPECT_TRUE(store.save_failed());
        EXPECT_EQ(store.save_error(), "its lock file " + lock_path + " is not a regular file");
        EXPECT_FALSE(fs::exists(path));

        fs::remove(lock_path);
        store.save();
        EXPECT_FALSE(store.save_failed());
        EXPECT_EQ(runs_in(path), std::vector<HistoryEntry>{recorded_single_run(1)});
    }
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;  // name in the test's folder → link text
    const char* target;                                       // the file at the end, in "data/"
    bool target_exists;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.name;
}

class HistoryLink : public ::testing::TestWithParam<LinkCase> {};

// A history kept elsewhere (a synchronised folder, say) and linked into the program's folder: saves
// replace the file at the end of the links, atomically there, and the link stays a link.
TEST_P(HistoryLink, IsWrittenThroughToItsTarget) {
    const LinkCase& c = GetParam();
    testing::ScratchDirectory dir;
    fs::create_directory(dir.file("data"));
    const std::string target = dir.file(std::string("data/") + c.target);
    if (c.target_exists) HistoryStore(target).add(recorded_single_run(1));
    for (const auto& [name, text] : c.links) {
        const std::string link_text = text[0] == '/' ? dir.path() + text : text;
        ASSERT_EQ(::symlink(link_text.c_str(), dir.file(name).c_str()), 0);
    }
    const std::string path = dir.file("history.json");
    HistoryStore store(path);
    store.load();
    store.add(recorded_single_run(2));
    EXPECT_FALSE(store.save_failed());

    for (const auto& [name, text] : c.links) EXPECT_EQ(file_type(dir.file(name)), S_IFLNK) << name;
    const std::vector<HistoryEntry> expected =
        c.target_exists ? std::vector<HistoryEntry>{recorded_single_run(1), recorded_single_run(2)}
                        : std::vector<HistoryEntry>{recorded_single_run(2)};
    EXPECT_EQ(runs_in(target), expected);
    EXPECT_EQ(runs_in(path), expected);
    // The lock beside the file itself, which every link to it shares; no temporary file left.
    EXPECT_EQ(testing::file_names_in(dir.file("data")),
              (std::vector<std::string>{c.target, std::string(c.target) + ".lock"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryLink,
    ::testing::Values(LinkCase{"relative", {{"history.json", "data/real.json"}}, "real.json", true},
                      LinkCase{"absolute", {{"history.json", "/data/real.json"}}, "real.json", true},
                      LinkCase{"a chain of two", {{"history.json", "middle"}, {"middle", "data/real.json"}},
                               "real.json", true},
                      LinkCase{"to a file not there yet", {{"history.json", "data/new.json"}}, "new.json", false}));

// A writer killed between creating its temporary file and moving it into place leaves the file behind.
// The next save, holding the lock, removes those whose writer is gone, and nothing else.
TEST(HistoryStaleTemporaries, OnlyThoseOfEndedWritersAreRemoved) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string ended = std::to_string(child);
    const std::string running = std::to_string(::getpid());

    testing::ScratchDirectory dir;
    const std::vector<std::string> removed{"history.json.tmp-" + ended + "-0", "history.json.tmp-" + ended + "-17"};
    const std::vector<std::string> kept{
        "history.json.tmp-" + running + "-0",  // a writer that still runs
        "history.json.tmp-" + ended + "-x",    // not a name a writer gives
        "history.json.tmp-" + ended,
        "other.json.tmp-" + ended + "-0",      // another file's
    };
    for (const auto& names : {removed, kept}) {
        for (const std::string& name : names) testing::write_text(dir.file(name), "{\"runs\": [");
    }
    HistoryStore store(dir.file("history.json"));
    store.add(recorded_single_run(1));
    EXPECT_FALSE(store.save_failed());

    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"history.json", "history.json.lock"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.file_names(), expected);
}

}  // namespace
}  // namespace pyrelite
