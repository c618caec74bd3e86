// Writes that fail say so. On Linux a write to a pipe whose reader has gone (`| head -n0`) raises
// SIGPIPE, and one beyond the file-size limit (`ulimit -f`) SIGXFSZ, and either kills the process on
// the spot: a run that took minutes is lost before it is recorded, and a temporary file is left. With
// both ignored the write fails with EPIPE or EFBIG, which the writer reports like a full disk.
#pragma once

namespace pyrelite {

// Call once at start-up, before anything is written. Nothing to do on Windows, which has neither.
void make_failed_writes_errors();

}  // namespace pyrelite
