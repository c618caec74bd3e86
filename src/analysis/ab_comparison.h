// Two sets of results, A and B (before and after a change of BIOS setting, build or cooling; last
// month's fleet and today's; two machines), compared per version, run type and work: how much faster
// B is, how sure that is, and one verdict. No run is dropped: a run far from its set's others is
// marked with what its line recorded that explains it, and still counts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/set_comparison.h"
#include "bench/run_type.h"
#include "results/result_files.h"

namespace pyrelite {

// The work a run did, as people read it: "the standard benchmark", or a custom or partial image's
// configuration and the start of its digest ("a custom image: 320 x 180, 16 samples, depth 50, image
// 1eeec8c9"), which tells runs of the same configuration and tiles apart from others.
std::string work_of(const FoundRun& run);

// A run is an outlier of its set beyond this many median absolute deviations from the set's median.
inline constexpr double outlier_deviations = 3.0;

struct AbRun {
    std::string source;  // "FILE:LINE"
    std::string machine;
    double value = 0.0;  // its score, or its time in seconds where the work has no score
    bool outlier = false;
    // For an outlier: what its line recorded that explains it ("STEAL: ..."), or that nothing does.
    std::string explanation;
};

// The runs of both sets that did the same work: the same version, run type and image.
struct AbRow {
    std::string version;
    RunType type = RunType::single;
    // "the standard benchmark", or the custom or partial image's configuration and digest.
    std::string work;
    std::vector<AbRun> a, b;  // in the order found
    SetComparison comparison;
};

// A run of either set that cannot be compared, and why.
struct AbSetApart {
    char set = 'A';
    FoundRun run;
    std::string reason;
};

struct AbComparison {
    double margin_percent = default_margin_percent;
    std::vector<AbRow> rows;  // the work both sets did, newest version first, single-core first
    // Work that only one set did: its runs are listed, with nothing to compare them with.
    std::vector<AbRow> only_in_a, only_in_b;
    std::vector<AbSetApart> set_apart;
};

// Compares set A's runs with set B's. `type` keeps one run type. Standard runs are compared by
// score; custom and partial runs, which have none, by time, and only with runs that rendered the same
// image. Runs whose image was wrong or not checked, whose figures do not add up, that an emulator ran
// or that record no version are set apart with the reason.
AbComparison compare_ab(const std::vector<FoundRun>& a, const std::vector<FoundRun>& b, std::optional<RunType> type,
                        double margin_percent = default_margin_percent);

}  // namespace pyrelite
