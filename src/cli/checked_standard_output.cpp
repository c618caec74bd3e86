/*
 * Routes std::cout through C stdio for the object's lifetime, so that failed writes are
 * remembered. finish() flushes first, because buffered text may fail only then, and turns success
 * into failure if a write failed.
 */
#include "cli/checked_standard_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/exit_status.h"

namespace pyrelite {

CheckedStandardOutput::CheckedStandardOutput() : previous_(std::cout.rdbuf(this)) {}

CheckedStandardOutput::~CheckedStandardOutput() {
    std::cout.rdbuf(previous_);
}

int CheckedStandardOutput::finish(int status) {
    std::cout.flush();
    if (std::cout && failed_ == 0) return status;
    std::cerr << "pyrelite-cli: could not write to standard output"
              << (failed_ > 0 ? std::string(": ") + std::strerror(failed_) : std::string()) << '\n';
    return status == exit_status::success ? exit_status::failure : status;
}

int CheckedStandardOutput::overflow(int c) {
    // Here eof means there is no character to write; returning eof would signal a failure, so
    // another value is returned.
    if (c == traits_type::eof()) return traits_type::not_eof(c);
    return std::fputc(c, stdout) == EOF ? failure() : c;
}

std::streamsize CheckedStandardOutput::xsputn(const char* text, std::streamsize count) {
    const auto written = static_cast<std::streamsize>(std::fwrite(text, 1, static_cast<std::size_t>(count), stdout));
    if (written < count) failure();
    return written;
}

int CheckedStandardOutput::sync() {
    return std::fflush(stdout) == 0 ? 0 : failure();
}

int CheckedStandardOutput::failure() {
    // The first error is kept; -1 marks a failure without an errno, which finish() reports without
    // a reason.
    if (failed_ == 0) failed_ = errno != 0 ? errno : -1;
    return traits_type::eof();
}

}  // namespace pyrelite
