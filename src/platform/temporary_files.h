// The temporary files that write_file_atomically makes beside the file it replaces. Their names carry
// the writer's process id, so that the files of a writer that died mid-write can be told from those of
// one still at work (see remove_stale_temporaries in file_io.h).
#pragma once

#include <cstdint>
#include <string>

namespace pyrelite {

// `path` + ".tmp-" + the process id + "-" + the attempt number.
std::string temporary_path_beside(const std::string& path, std::uint64_t process_id, int attempt);

}  // namespace pyrelite
