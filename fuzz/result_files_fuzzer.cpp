// Feeds arbitrary bytes to the reader of results files, the input of `compare` that comes from
// machines nobody here controls. Beyond crashes, leaks and undefined behaviour it checks what
// `compare` relies on: the error is one line, every run read has a known type and names where it was
// found, and the reading does not depend on how the bytes arrive (the first byte of the input chooses
// where a second reading splits them; a pipe delivers pieces of any size).
#include "results/result_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "result files fuzzer: %s\n", what);
        std::abort();
    }
}

bool same_runs(const pyrelite::ResultsReading& a, const pyrelite::ResultsReading& b) {
    if (a.error != b.error || a.runs.size() != b.runs.size()) return false;
    for (std::size_t i = 0; i < a.runs.size(); ++i) {
        const pyrelite::FoundRun &x = a.runs[i], &y = b.runs[i];
        if (x.source != y.source || !(x.result == y.result) || x.failed_check != y.failed_check ||
            x.not_ranked_because != y.not_ranked_because) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pyrelite;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ResultsReading whole = read_results_text(text, "f");
    check(whole.error.find('\n') == std::string::npos, "an error of more than one line");
    check(!whole.error.empty() || !whole.runs.empty(), "a file with no run and no error");
    for (const FoundRun& run : whole.runs) {
        check(run.result.type == RunType::single || run.result.type == RunType::multi, "a run of an unknown type");
        check(run.source.starts_with("f:"), "a run that does not name where it was found");
    }

    if (size > 1) {
        const std::size_t split = 1 + data[0] % (size - 1);
        ResultsReader reader("f");
        if (reader.take(text.substr(0, split))) reader.take(text.substr(split));
        check(same_runs(reader.finish(), whole), "the reading depends on how the bytes arrive");
    }
    return 0;
}
