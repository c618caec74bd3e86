#include "sysinfo/cpuinfo_name.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <vector>

#include "sysinfo/text_file.h"

namespace pyrelite {
namespace {

struct CoreKind {
    std::uint32_t implementer = 0;
    std::uint32_t part = 0;
    bool operator==(const CoreKind&) const = default;
};

struct Vendor {
    std::uint32_t implementer;
    const char* name;
};

struct Core {
    CoreKind kind;
    const char* name;
};

// The implementer codes of the Main ID register, as the kernel prints them.
constexpr Vendor vendors[] = {
    {0x41, "ARM"},    {0x42, "Broadcom"}, {0x43, "Cavium"},    {0x46, "Fujitsu"}, {0x48, "HiSilicon"},
    {0x4e, "NVIDIA"}, {0x50, "APM"},      {0x51, "Qualcomm"},  {0x61, "Apple"},   {0x6d, "Microsoft"},
    {0xc0, "Ampere"},
};

// The cores found in servers, workstations and boards that people benchmark; anything else is named
// by its board or its numbers.
constexpr Core cores[] = {
    {{0x41, 0xd03}, "Cortex-A53"},   {{0x41, 0xd04}, "Cortex-A35"},   {{0x41, 0xd05}, "Cortex-A55"},
    {{0x41, 0xd07}, "Cortex-A57"},   {{0x41, 0xd08}, "Cortex-A72"},   {{0x41, 0xd09}, "Cortex-A73"},
    {{0x41, 0xd0a}, "Cortex-A75"},   {{0x41, 0xd0b}, "Cortex-A76"},   {{0x41, 0xd0c}, "Neoverse-N1"},
    {{0x41, 0xd0d}, "Cortex-A77"},   {{0x41, 0xd40}, "Neoverse-V1"},  {{0x41, 0xd41}, "Cortex-A78"},
    {{0x41, 0xd44}, "Cortex-X1"},    {{0x41, 0xd46}, "Cortex-A510"},  {{0x41, 0xd47}, "Cortex-A710"},
    {{0x41, 0xd48}, "Cortex-X2"},    {{0x41, 0xd49}, "Neoverse-N2"},  {{0x41, 0xd4d}, "Cortex-A715"},
    {{0x41, 0xd4e}, "Cortex-X3"},    {{0x41, 0xd4f}, "Neoverse-V2"},  {{0x41, 0xd80}, "Cortex-A520"},
    {{0x41, 0xd81}, "Cortex-A720"},  {{0x41, 0xd82}, "Cortex-X4"},    {{0x41, 0xd84}, "Neoverse-V3"},
    {{0x41, 0xd8e}, "Neoverse-N3"},  {{0x43, 0x0af}, "ThunderX2"},    {{0x46, 0x001}, "A64FX"},
    {{0x48, 0xd01}, "Kunpeng-920"},  {{0x4e, 0x004}, "Carmel"},       {{0xc0, 0xac3}, "Ampere-1"},
    {{0xc0, 0xac4}, "Ampere-1a"},
};

// "0x41" as the kernel writes it.
std::optional<std::uint32_t> parse_hex(std::string_view text) {
    if (text.size() < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
    std::uint32_t value = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data() + 2, last, value, 16);
    if (error != std::errc{} || end != last) return std::nullopt;
    return value;
}

// The distinct kinds of core, in the order the processors list them. Each processor's block gives
// its implementer before its part.
std::vector<CoreKind> core_kinds(std::string_view cpuinfo) {
    std::vector<CoreKind> kinds;
    // The implementer of the processor whose block is being read. (A plain pair rather than an
    // optional, which GCC 12 takes for uninitialised here.)
    std::uint32_t implementer = 0;
    bool implementer_known = false;
    while (!cpuinfo.empty()) {
        const auto line_end = cpuinfo.find('\n');
        const std::string_view line = cpuinfo.substr(0, line_end);
        cpuinfo = line_end == std::string_view::npos ? std::string_view{} : cpuinfo.substr(line_end + 1);

        const auto colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = trim_blanks(line.substr(0, colon));
        const std::string_view value = trim_blanks(line.substr(colon + 1));
        if (key == "processor") {
            implementer_known = false;
        } else if (key == "CPU implementer") {
            const auto number = parse_hex(value);
            implementer_known = number.has_value();
            implementer = number.value_or(0);
        } else if (key == "CPU part" && implementer_known) {
            if (const auto part = parse_hex(value)) {
                const CoreKind kind{implementer, *part};
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
            }
        }
    }
    return kinds;
}

const char* vendor_name(std::uint32_t implementer) {
    for (const Vendor& vendor : vendors) {
        if (vendor.implementer == implementer) return vendor.name;
    }
    return nullptr;
}

const char* core_name(const CoreKind& kind) {
    for (const Core& core : cores) {
        if (core.kind == kind) return core.name;
    }
    return nullptr;
}

std::string hex(std::uint32_t value, int digits) {
    char text[16];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value, 16);
    std::string number(text, end);
    if (static_cast<int>(number.size()) < digits) number.insert(0, digits - number.size(), '0');
    return "0x" + number;
}

// "ARM part 0xd8f", or "implementer 0x70 part 0x663" for a vendor not in the table.
std::string numbers_text(const CoreKind& kind) {
    const char* vendor = vendor_name(kind.implementer);
    const std::string part = "part " + hex(kind.part, 3);
    if (vendor != nullptr) return std::string(vendor) + " " + part;
    return "implementer " + hex(kind.implementer, 2) + " " + part;
}

// A kind by its name where the table has it, after its vendor's unless `with_vendor` is false; else
// by its numbers.
std::string kind_text(const CoreKind& kind, bool with_vendor) {
    const char* name = core_name(kind);
    if (name == nullptr) return numbers_text(kind);
    if (!with_vendor) return name;
    return std::string(vendor_name(kind.implementer)) + " " + name;  // every core in the table has its vendor
}

// The kinds joined with " + ", the vendor named once when they all share it.
std::string kinds_text(const std::vector<CoreKind>& kinds) {
    const bool one_vendor = std::all_of(kinds.begin(), kinds.end(), [&](const CoreKind& kind) {
        return kind.implementer == kinds.front().implementer;
    });
    std::string text;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        if (i > 0) text += " + ";
        text += kind_text(kinds[i], i == 0 || !one_vendor);
    }
    return text;
}

}  // namespace

std::string cpu_name_from_kernel(std::string_view cpuinfo, std::string_view device_tree_model) {
    if (const auto model_name = value_of_key(cpuinfo, "model name"); model_name && !model_name->empty()) {
        return *model_name;
    }
    const std::vector<CoreKind> kinds = core_kinds(cpuinfo);
    const bool all_named = !kinds.empty() && std::all_of(kinds.begin(), kinds.end(), [](const CoreKind& kind) {
        return core_name(kind) != nullptr;
    });
    if (all_named) return kinds_text(kinds);

    const std::string_view board = trim_blanks(device_tree_model.substr(0, device_tree_model.find('\0')));
    if (!board.empty()) return std::string(board);
    if (!kinds.empty()) return kinds_text(kinds);
    return {};
}

}  // namespace pyrelite
