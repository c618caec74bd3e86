#include "platform/suspend_clocks.h"

#include <windows.h>

#include <initializer_list>

namespace pyrelite {

namespace {

using QueryTime = VOID(WINAPI*)(PULONGLONG);

// The interrupt time including sleep is read by QueryInterruptTime, which exists from Windows 10 on
// (documented in kernel32, implemented in kernelbase); it is looked up so that older systems, and
// Wine, still start the program. Without it, the tick count, which also counts sleep, serves at its
// coarser resolution (milliseconds, updated every 10 to 16), far finer than the second that makes a
// suspend matter.
QueryTime interrupt_time_query() {
    static const QueryTime query = [] {
        for (const wchar_t* module : {L"kernelbase.dll", L"kernel32.dll"}) {
            const HMODULE loaded = GetModuleHandleW(module);
            if (!loaded) continue;
            if (FARPROC found = GetProcAddress(loaded, "QueryInterruptTime")) {
                return reinterpret_cast<QueryTime>(reinterpret_cast<void*>(found));
            }
        }
        return QueryTime{nullptr};
    }();
    return query;
}

}  // namespace

SuspendClockReading read_suspend_clocks() {
    SuspendClockReading reading;
    ULONGLONG unbiased = 0;  // 100-nanosecond units, without the time spent asleep
    QueryUnbiasedInterruptTime(&unbiased);
    reading.awake_nanoseconds = static_cast<std::int64_t>(unbiased) * 100;
    if (const QueryTime query = interrupt_time_query()) {
        ULONGLONG interrupt = 0;  // 100-nanosecond units, with the time spent asleep
        query(&interrupt);
        reading.total_nanoseconds = static_cast<std::int64_t>(interrupt) * 100;
    } else {
        reading.total_nanoseconds = static_cast<std::int64_t>(GetTickCount64()) * 1'000'000;
    }
    return reading;
}

}  // namespace pyrelite
