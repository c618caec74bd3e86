#include "sysinfo/memory_size.h"

#include "sysinfo/text_file.h"

namespace pyrelite {

std::uint64_t read_ram_mb(const std::filesystem::path& root) {
    const auto text = read_text_file(root / "proc/meminfo");
    if (!text) return 0;
    const auto value = value_of_key(*text, "MemTotal");  // "24683544 kB"
    if (!value || !value->ends_with(" kB")) return 0;
    const std::string_view digits = trim_blanks(std::string_view(*value).substr(0, value->size() - 3));
    if (digits.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    const auto kib = leading_unsigned(digits);
    if (!kib) return 0;
    return *kib >> 10;  // KiB to MiB, the same as bytes shifted right by 20
}

}  // namespace pyrelite
