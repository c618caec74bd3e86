// Standard output that notices a failed write: a full disk or a closed pipe must not pass for
// success, or a script would take a truncated or empty output for the whole.
#pragma once

#include <streambuf>

namespace pyrelite {

// Standard output through the C library, as std::cout writes it, keeping the reason of the first
// write that failed: by the end of a run, errno tells nothing about a write long past.
class CheckedStandardOutput final : public std::streambuf {
public:
    CheckedStandardOutput();
    ~CheckedStandardOutput() override;

    // Flushes and checks everything printed to standard output: a failed write turns a successful
    // `status` into a failure, said on standard error.
    int finish(int status);

private:
    int overflow(int c) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;
    int failure();

    std::streambuf* previous_;
    int failed_ = 0;  // errno of the first failed write; -1 when it gave none
};

}  // namespace pyrelite
