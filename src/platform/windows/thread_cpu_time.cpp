/*
 * Measures processor time, kernel and user together, in seconds: once for the whole process, and
 * once summed over its live threads except those whose name starts with a given prefix. The sum
 * walks a snapshot of threads, reads each one's name and times through a short-lived handle, and
 * converts the total at the end.
 */
#include "platform/thread_cpu_time.h"

#include <windows.h>
#include <tlhelp32.h>

#include "platform/windows/wide_text.h"

namespace pyrelite {

namespace {

// GetThreadDescription exists from Windows 10 1607 on; looked up so that older systems still run.
std::string thread_description(HANDLE thread) {
    using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
    static const auto get_description = reinterpret_cast<GetDescription>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
    if (get_description == nullptr) return {};
    PWSTR description = nullptr;
    // A thread without a readable description counts as unnamed, so a non-empty prefix does not
    // exclude it.
    if (FAILED(get_description(thread, &description)) || description == nullptr) return {};
    std::string name = utf8_from_wide(description);
    // The system allocates the description and leaves it to the caller to free.
    LocalFree(description);
    return name;
}

// Joins the two halves into one count of 100 ns units: high 1 and low 0 give 4294967296, about
// 429.5 seconds.
unsigned long long hundred_nanoseconds(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

std::optional<double> process_cpu_seconds() {
    FILETIME creation{}, exit{}, kernel{}, user{};
    if (!GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user)) return std::nullopt;
    return static_cast<double>(hundred_nanoseconds(kernel) + hundred_nanoseconds(user)) * 1e-7;
}

struct ThreadCpuTime::State {
    std::string prefix;
};

ThreadCpuTime::ThreadCpuTime(std::string excluded_name_prefix) : state_(std::make_unique<State>()) {
    state_->prefix = std::move(excluded_name_prefix);
}

ThreadCpuTime::~ThreadCpuTime() = default;

// Returns -1.0 when no snapshot can be taken. A thread that has ended drops out of the sum, so a
// later call can return less than an earlier one.
double ThreadCpuTime::seconds() {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return -1.0;
    const DWORD process = GetCurrentProcessId();
    unsigned long long used = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot holds the threads of the whole system, whatever process id was passed.
        if (entry.th32OwnerProcessID != process) continue;
        const HANDLE thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ThreadID);
        if (thread == nullptr) continue;  // ended meanwhile
        FILETIME created, ended, kernel, user;
        // Searching backwards from position 0 can match only at the very start of the name.
        if (thread_description(thread).rfind(state_->prefix, 0) != 0 &&
            GetThreadTimes(thread, &created, &ended, &kernel, &user)) {
            used += hundred_nanoseconds(kernel) + hundred_nanoseconds(user);
        }
        CloseHandle(thread);
    }
    CloseHandle(snapshot);
    return static_cast<double>(used) * 1e-7;
}

}  // namespace pyrelite
