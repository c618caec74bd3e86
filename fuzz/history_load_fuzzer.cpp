// Feeds arbitrary bytes to the reading of history.json: parse_history_text is what HistoryStore::load
// applies to the file's bytes (the file itself is not written per input: on a slow disk that would
// cost most of the run). Beyond crashes, leaks and undefined behaviour it checks what a user relies
// on: a file is read whole or not at all, and whatever loads is written back and read again
// unchanged, members it does not know included.
#include "history/history_json.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "history fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pyrelite;
    const ParsedHistory parsed = parse_history_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed.kind != HistoryTextKind::history) {
        check(parsed.entries.empty(), "a file that failed to load left entries behind");
        return 0;
    }
    for (const HistoryEntry& entry : parsed.entries) {
        check(as_stored(entry) == entry, "a loaded entry is not in the form a save writes");
    }
    const ParsedHistory again = parse_history_text(format_history_text(parsed.entries, "\n", parsed.unknown_members));
    check(again.kind == HistoryTextKind::history, "a saved history does not load");
    check(again.entries == parsed.entries, "a saved history loads with different entries");
    check(again.unknown_members == parsed.unknown_members, "a saved history loses members of a newer version");
    return 0;
}
