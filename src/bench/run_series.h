// A series of benchmark runs: the configurations a command or a button asks for, in running order
// (single-core before multi-core for both), the whole repeated `repeat` times, so that the types
// alternate and a change in the machine during the series (other load, heat) touches both alike.
//
// A wrong image ends the series, since a machine that computes wrong results gets no further run;
// so does a cancel. The runner's loop and the window's Run Both drive it the same way: start the run
// next() names, then tell the series how that run ended.
#pragma once

#include <cstdint>
#include <vector>

#include "bench/records.h"
#include "bench/run_verdict.h"

namespace pyrelite {

class RunSeries {
public:
    RunSeries() = default;  // nothing to run
    explicit RunSeries(std::vector<BenchmarkConfig> configs, std::int32_t repeat = 1);

    bool done() const { return ended_ || position_ >= configs_.size() * static_cast<std::size_t>(repeat_); }
    // The configuration of the next run; call it only while the series is not done.
    const BenchmarkConfig& next() const { return configs_[position_ % configs_.size()]; }
    // The run next() named ended with this verdict.
    void finished(const RunVerdict& verdict);
    void cancel() { ended_ = true; }

    std::int32_t repeat() const { return repeat_; }
    // The round the next run belongs to, from 1.
    std::int32_t round() const { return static_cast<std::int32_t>(position_ / configs_.size()) + 1; }
    std::size_t runs_finished() const { return position_; }

private:
    std::vector<BenchmarkConfig> configs_;
    std::int32_t repeat_ = 0;
    std::size_t position_ = 0;  // runs finished
    bool ended_ = false;
};

}  // namespace pyrelite
