/*
 * Steps through the configurations by a count of finished runs, which a wrong image cuts short.
 */
#include "bench/run_series.h"

#include <utility>

namespace pyrelite {

// Tests configs_, already filled since it is declared before repeat_; the moved-from parameter may
// be empty. With repeat_ 0, done() holds at once and next() never divides by zero.
RunSeries::RunSeries(std::vector<BenchmarkConfig> configs, std::int32_t repeat)
    : configs_(std::move(configs)), repeat_(configs_.empty() || repeat < 1 ? 0 : repeat) {}

void RunSeries::finished(const RunVerdict& verdict) {
    ++position_;
    if (verdict.wrong_image()) ended_ = true;
}

}  // namespace pyrelite
