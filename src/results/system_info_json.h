// The machine's facts as the results record them: the "system" object of a run's line and what
// `info --json` prints.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sysinfo/system_info.h"

namespace pyrelite {

// The fields of SystemInfo under their own names. Texts that are not valid UTF-8 (a host name or an
// os-release value can be any bytes) have the bad bytes replaced by U+FFFD, so the object can
// always be serialised.
nlohmann::json system_info_json(const SystemInfo& info);

// `text` as a JSON string, any invalid UTF-8 in it replaced by U+FFFD.
nlohmann::json utf8_text(const std::string& text);

}  // namespace pyrelite
