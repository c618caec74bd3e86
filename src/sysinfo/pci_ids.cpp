#include "sysinfo/pci_ids.h"

#include <charconv>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

// The four hex digits that open an entry and the name after the blanks that follow them; nothing
// when the entry is malformed or has no name.
struct IdEntry {
    std::uint16_t id = 0;
    std::string_view name;
};

std::optional<IdEntry> parse_entry(std::string_view text) {
    if (text.size() < 5) return std::nullopt;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + 4, value, 16);
    if (error != std::errc{} || end != text.data() + 4) return std::nullopt;
    if (text[4] != ' ' && text[4] != '\t') return std::nullopt;  // five hex digits or more is another thing
    const std::string_view name = trim_blanks(text.substr(4));
    if (name.empty()) return std::nullopt;
    return IdEntry{static_cast<std::uint16_t>(value), name};
}

}  // namespace

PciIdNames find_pci_id_names(std::string_view database, std::uint16_t vendor, std::uint16_t device) {
    PciIdNames names;
    bool in_vendor = false;  // the lines since the last vendor line belong to `vendor`
    while (!database.empty()) {
        const auto line_end = database.find('\n');
        std::string_view line = database.substr(0, line_end);
        database = line_end == std::string_view::npos ? std::string_view{} : database.substr(line_end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        if (line.front() != '\t') {
            // A vendor line, or a class line ("C 03  Display controller"), which is no vendor's.
            if (names.vendor) break;  // the vendor's block is over
            const auto entry = parse_entry(line);
            in_vendor = entry && entry->id == vendor;
            if (in_vendor) names.vendor = std::string(entry->name);
            continue;
        }
        if (!in_vendor || names.device || line.size() < 2 || line[1] == '\t') continue;  // subsystems
        const auto entry = parse_entry(line.substr(1));
        if (entry && entry->id == device) names.device = std::string(entry->name);
    }
    return names;
}

std::optional<std::string> read_pci_id_database(const std::filesystem::path& root) {
    if (auto text = read_text_file(root / "usr/share/misc/pci.ids")) return text;
    return read_text_file(root / "usr/share/hwdata/pci.ids");
}

}  // namespace pyrelite
