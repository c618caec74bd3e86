#include "results/system_info_json.h"

#include <nlohmann/json.hpp>

namespace pyrelite {

// A round trip through the JSON library's replacing serialiser.
nlohmann::json utf8_text(const std::string& text) {
    return nlohmann::json::parse(nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

nlohmann::json system_info_json(const SystemInfo& info) {
    return nlohmann::json{
        {"cpu_name", utf8_text(info.cpu_name)},
        {"physical_cores", info.physical_cores},
        {"logical_threads", info.logical_threads},
        {"base_clock_ghz", info.base_clock_ghz},
        {"l1_cache", utf8_text(info.l1_cache)},
        {"l2_cache", utf8_text(info.l2_cache)},
        {"l3_cache", utf8_text(info.l3_cache)},
        {"gpu_name", utf8_text(info.gpu_name)},
        // Unknown is not zero: a driver that does not tell the adapter's memory gives null.
        {"vram_mb", info.vram_unknown ? nlohmann::json() : nlohmann::json(info.vram_mb)},
        {"ram_mb", info.ram_mb},
        {"os_name", utf8_text(info.os_name)},
        {"computer_name", utf8_text(info.computer_name)},
    };
}

}  // namespace pyrelite
