// A comparison as each of its formats writes it: a table for people, JSON and CSV for programs and
// spreadsheets. Every writer takes the same comparison and fleet findings and shows all of them.
#pragma once

#include <ostream>
#include <vector>

#include "analysis/ab_comparison.h"
#include "analysis/comparison.h"
#include "analysis/fleet.h"
#include "bench/run_type.h"

namespace pyrelite {

// The reason shown for a run that would be ranked by energy but did not measure it.
inline constexpr const char* energy_not_available_text = "energy not available";

// The rankings of `types`, the fleet's findings and the runs set apart, as aligned text.
void write_comparison_table(const Comparison& comparison, const FleetFindings& fleet, const std::vector<RunType>& types,
                            CompareBy by, std::ostream& out);

// One JSON document: the rankings, the runs set apart with their reasons, the groups, the machines to
// look at and the baseline.
void write_comparison_json(const Comparison& comparison, const FleetFindings& fleet, const std::vector<RunType>& types,
                           CompareBy by, std::ostream& out);

// One row per run, ranked first, with its machine's standing; every cell safe for a spreadsheet.
void write_comparison_csv(const Comparison& comparison, const FleetFindings& fleet, const std::vector<RunType>& types,
                          std::ostream& out);

// Two sets compared (compare --a ... --b ...), in the same three formats: per version, run type and
// work, each set's runs and median, B's change against A with its interval and p-value, the verdict,
// the outliers kept, the work only one set did and the runs set apart.
void write_ab_table(const AbComparison& comparison, std::ostream& out);
void write_ab_json(const AbComparison& comparison, std::ostream& out);
void write_ab_csv(const AbComparison& comparison, std::ostream& out);

}  // namespace pyrelite
