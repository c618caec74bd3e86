// The Windows side of the platform layer, run under Wine in CI: the history file's replace and lock,
// where the file goes, the system's facts, and the console's cancel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "history/history_path.h"
#include "history/history_store.h"
#include "platform/cancel_signals.h"
#include "platform/file_io.h"
#include "platform/file_lock.h"
#include "platform/keep_awake.h"
#include "platform/processor_count.h"
#include "platform/program_paths.h"
#include "platform/suspend_clocks.h"
#include "platform/thread_name.h"
#include "platform/windows/wide_text.h"
#include "support/scratch_directory.h"
#include "sysinfo/gpu_choice.h"
#include "sysinfo/processor_times.h"
#include "sysinfo/system_probe.h"

namespace pyrelite {
namespace {

// Sets an environment variable for the length of a test.
class ScopedEnvironment {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[32768];
        const DWORD length = GetEnvironmentVariableW(name, old, 32768);
        if (length > 0 && length < 32768) previous_ = std::wstring(old, length);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_, previous_ ? previous_->c_str() : nullptr); }

private:
    const wchar_t* name_;
    std::optional<std::wstring> previous_;
};

TEST(WindowsFiles, ReplacingKeepsNoTemporaryFileAndRefusesReadOnlyFiles) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("data.txt");
    ASSERT_TRUE(write_file_atomically(path, "first"));   // creates
    ASSERT_TRUE(write_file_atomically(path, "second"));  // replaces
    EXPECT_EQ(testing::read_text(path), "second");
    EXPECT_EQ(dir.file_names(), std::vector<std::string>{"data.txt"});

    SetFileAttributesW(wide_from_utf8(path).c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(write_file_atomically(path, "third"));
    EXPECT_EQ(testing::read_text(path), "second");
    SetFileAttributesW(wide_from_utf8(path).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, ReplacingWorksWhileAnotherProgramReadsTheFile) {
    testing::ScratchDirectory dir;
    const std::string path = dir.file("history.json");
    ASSERT_TRUE(write_file_atomically(path, "old"));
    // A reader that shares as our own readers do.
    const HANDLE reader = CreateFileW(wide_from_utf8(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(write_file_atomically(path, "new"));
    CloseHandle(reader);
    EXPECT_EQ(testing::read_text(path), "new");
}

TEST(WindowsFiles, OnlyOrdinaryFilesAreReadAsSmallFiles) {
    testing::ScratchDirectory dir;
    testing::write_text(dir.file("small"), "abc");
    EXPECT_EQ(read_regular_file(dir.file("small"), 16).bytes, "abc");
    EXPECT_EQ(read_regular_file(dir.file("small"), 2).status, FileReadStatus::unreadable);  // too large
    EXPECT_EQ(read_regular_file(dir.file("missing"), 16).status, FileReadStatus::absent);
    EXPECT_EQ(read_regular_file(dir.path(), 16).status, FileReadStatus::unreadable);  // a directory
    EXPECT_EQ(read_regular_file("NUL", 16).status, FileReadStatus::unreadable);      // a device
}

TEST(WindowsFiles, TheLockExcludesASecondHolderUntilReleased) {
    testing::ScratchDirectory dir;
    const std::string lock_path = dir.file("history.json.lock");
    std::optional<FileLock> first(std::in_place, lock_path);
    ASSERT_TRUE(first->held());
    std::atomic<bool> second_held{false};
    std::thread second([&] {
        const FileLock lock(lock_path);
        second_held = lock.held();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(second_held);  // still waiting
    first.reset();
    second.join();
    EXPECT_TRUE(second_held);
}

TEST(WindowsFiles, ADeviceIsNoLock) {
    const FileLock lock("NUL");
    EXPECT_FALSE(lock.held());
}

// A writer that died mid-write leaves its temporary file; the next save removes it, and only it.
TEST(WindowsFiles, TemporariesOfEndedWritersAreRemoved) {
    // A process that has ended: this test program, listing no test.
    std::wstring command = L"\"" + wide_from_utf8(executable_path()) + L"\" --gtest_filter=-*";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                               &startup, &process));
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const std::string ended = std::to_string(process.dwProcessId);
    const std::string running = std::to_string(GetCurrentProcessId());

    testing::ScratchDirectory dir;
    for (const std::string& name : {"history.json.tmp-" + ended + "-0", "history.json.tmp-" + running + "-0",
                                    "history.json.tmp-" + ended + "-x"}) {
        testing::write_text(dir.file(name), "{");
    }
    HistoryStore store(dir.file("history.json"));
    store.add(HistoryEntry{.score = 1});
    EXPECT_FALSE(store.save_failed());
    std::vector<std::string> expected{"history.json", "history.json.lock", "history.json.tmp-" + ended + "-x",
                                      "history.json.tmp-" + running + "-0"};
    std::sort(expected.begin(), expected.end());  // as file_names() lists them: the ids decide the order
    EXPECT_EQ(dir.file_names(), expected);
}

// Creating links needs a privilege (or developer mode) on Windows; without it there is nothing to test.
// Wine reports success without making any link: there is nothing to check there either.
TEST(WindowsFiles, ALinkIsWrittenThroughToItsTarget) {
    testing::ScratchDirectory dir;
    const std::string target = dir.file("real.json");
    const std::string link = dir.file("history.json");
    HistoryStore(target).add(HistoryEntry{.score = 1});
    if (!CreateSymbolicLinkW(wide_from_utf8(link).c_str(), wide_from_utf8(target).c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE)) {
        GTEST_SKIP() << "cannot create a symbolic link here (error " << GetLastError() << ")";
    }
    const DWORD made = GetFileAttributesW(wide_from_utf8(link).c_str());
    if (made == INVALID_FILE_ATTRIBUTES || (made & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "no link was made, though the system said it was";
    }
    HistoryStore store(link);
    store.load();
    store.add(HistoryEntry{.score = 2});
    EXPECT_FALSE(store.save_failed());
    const DWORD attributes = GetFileAttributesW(wide_from_utf8(link).c_str());
    EXPECT_NE(attributes & FILE_ATTRIBUTE_REPARSE_POINT, 0u);  // still a link
    HistoryStore reader(target);
    reader.load();
    EXPECT_EQ(reader.entries(), (std::vector<HistoryEntry>{HistoryEntry{.score = 1}, HistoryEntry{.score = 2}}));
}

TEST(WindowsHistory, IsWrittenWithCrlfLineBreaks) {
    testing::ScratchDirectory dir;
    HistoryStore store(dir.file("history.json"));
    store.add(HistoryEntry{.date = "2024-05-06T07:08:09", .cpu = "CPU", .type = RunType::single, .score = 1});
    const std::string written = testing::read_text(store.path());
    EXPECT_EQ(written.substr(0, 3), "{\r\n");
    EXPECT_EQ(written.find("\n"), written.find("\r\n") + 1);  // no bare line feed anywhere
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), std::count(written.begin(), written.end(), '\r'));
}

TEST(WindowsPaths, HistoryGoesBesideTheExecutableOrIntoLocalAppData) {
    const std::string exe = executable_path();
    EXPECT_TRUE(exe.ends_with("\\platform_tests.exe")) << exe;
    EXPECT_EQ(default_history_path(), exe.substr(0, exe.rfind('\\')) + "\\history.json");

    testing::ScratchDirectory dir;
    EXPECT_TRUE(directory_is_writable(dir.path()));
    EXPECT_FALSE(directory_is_writable(dir.file("missing")));
    ScopedEnvironment local_app_data(L"LOCALAPPDATA", wide_from_utf8(dir.path()));
    EXPECT_EQ(user_data_directory(), dir.path() + "\\Pyrelite");
    // A folder where no file can be made sends the history to the user's folder.
    EXPECT_EQ(history_location(dir.file("missing\\pyrelite.exe")).path, dir.path() + "\\Pyrelite\\history.json");
    EXPECT_EQ(history_location(dir.file("pyrelite.exe")).path, dir.path() + "\\history.json");
}

// `cmake --install` puts a marker among the installed data; an unpacked zip has none.
TEST(WindowsPaths, AnInstalledCopyKeepsItsHistoryInLocalAppData) {
    testing::ScratchDirectory dir;
    ScopedEnvironment local_app_data(L"LOCALAPPDATA", wide_from_utf8(dir.path()));
    const std::string exe = dir.file("Pyrelite\\bin\\pyrelite-cli.exe");
    std::filesystem::create_directories(std::filesystem::path(wide_from_utf8(exe)).parent_path());
    EXPECT_EQ(history_location(exe).place, HistoryPlace::beside_program);
    const std::string marker = install_marker_path(exe);
    EXPECT_EQ(marker, dir.file("Pyrelite\\bin\\..\\share\\pyrelite\\installed.txt"));
    std::filesystem::create_directories(std::filesystem::path(wide_from_utf8(marker)).parent_path());
    testing::write_text(marker, "installed");
    const HistoryLocation location = history_location(exe);
    EXPECT_EQ(location.place, HistoryPlace::installed_copy);
    EXPECT_EQ(location.path, dir.path() + "\\Pyrelite\\history.json");
}

TEST(WindowsPaths, ARelativeLocalAppDataIsIgnored) {
    ScopedEnvironment local_app_data(L"LOCALAPPDATA", L"relative\\folder");
    const std::string directory = user_data_directory();
    EXPECT_FALSE(directory.starts_with("relative")) << directory;
    EXPECT_TRUE(directory.ends_with("\\Pyrelite")) << directory;  // the known folder instead
}

TEST(WindowsSystemFacts, ProbesGivePlausibleValues) {
    const SystemInfo info = probe_system();
    EXPECT_FALSE(info.cpu_name.empty());
    EXPECT_GE(info.physical_cores, 1);
    EXPECT_LE(info.physical_cores, info.logical_threads);
    EXPECT_EQ(info.logical_threads, logical_processor_count());
    EXPECT_GT(info.base_clock_ghz, 0.1);  // the registry's ~MHz
    EXPECT_LT(info.base_clock_ghz, 10.0);
    EXPECT_GT(info.ram_mb, 256u);
    EXPECT_NE(info.os_name.find("Windows"), std::string::npos) << info.os_name;
    EXPECT_NE(info.os_name.find("(Build "), std::string::npos) << info.os_name;
    EXPECT_FALSE(info.computer_name.empty());

    SystemInfo with_gpu = info;
    probe_gpu(with_gpu);
    // Without a display there may be no adapter at all; a chosen one has a name and memory.
    EXPECT_EQ(with_gpu.gpu_name.empty(), with_gpu.vram_mb == 0) << with_gpu.gpu_name;
}

TEST(WindowsSystemFacts, ProcessorTimesGrowAndKernelIncludesIdle) {
    const auto before = read_machine_processor_times();
    ASSERT_TRUE(before.has_value());
    const auto busy_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (std::chrono::steady_clock::now() < busy_until) {
    }
    const auto after = read_machine_processor_times();
    ASSERT_TRUE(after.has_value());
    EXPECT_GE(before->kernel, before->idle);
    EXPECT_GT(after->kernel + after->user, before->kernel + before->user);
}

TEST(WindowsKeepAwake, TheThreadAsksForTheSystemWhileTheObjectLivesAndNoLonger) {
    {
        const KeepAwake awake;
        ASSERT_TRUE(awake.held()) << awake.failure();
        EXPECT_EQ(awake.failure(), "");
        // The call answers with the state it replaces: the one the object set.
        EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED),
                  static_cast<EXECUTION_STATE>(ES_CONTINUOUS | ES_SYSTEM_REQUIRED));
    }
    EXPECT_EQ(SetThreadExecutionState(ES_CONTINUOUS), static_cast<EXECUTION_STATE>(ES_CONTINUOUS))
        << "the request outlived the object";
}

TEST(WindowsSuspendClocks, BothCountNanosecondsAndAgreeWhileTheMachineIsAwake) {
    const SuspendClockReading before = read_suspend_clocks();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const SuspendClockReading after = read_suspend_clocks();
    const std::int64_t awake = after.awake_nanoseconds - before.awake_nanoseconds;
    const std::int64_t total = after.total_nanoseconds - before.total_nanoseconds;
    EXPECT_GE(awake, 250'000'000);
    EXPECT_LT(awake, 5'000'000'000);
    // The tick count, where the interrupt time cannot be read, moves in steps of up to 16 ms.
    EXPECT_NEAR(static_cast<double>(total), static_cast<double>(awake), 40e6);
}

TEST(WindowsThreads, ThreadsAreNamed) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    const auto get_description = reinterpret_cast<GetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (get_description == nullptr) GTEST_SKIP() << "this Windows cannot name threads";
    std::wstring seen;
    std::thread([&] {
        name_this_thread("pyrelite-w12345678");  // no length limit here
        PWSTR description = nullptr;
        if (SUCCEEDED(get_description(GetCurrentThread(), &description))) seen = description;
        LocalFree(description);
    }).join();
    EXPECT_EQ(seen, L"pyrelite-w12345678");
}

TEST(WindowsConsole, CtrlCRequestsACancel) {
    // Under a test runner the output is a pipe: the process needs a console of its own to get events.
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    install_cancel_handlers();
    ASSERT_FALSE(cancel_was_requested());
    // Sent to every process of this console; the handler runs on a thread of its own.
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cancel_was_requested() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(cancel_was_requested());
}

}  // namespace
}  // namespace pyrelite
