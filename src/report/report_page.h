// The report's page: one HTML file that needs nothing else. Each chart is inline SVG with a text
// alternative and its figures in a table; the page runs no script and loads nothing (its security
// policy forbids both), prints as it shows, and carries the values it was made from.
#pragma once

#include <optional>
#include <string>

#include "report/report_input.h"

namespace pyrelite {

std::string report_page(const ReportInput& input);

// "12 runs, 1 stress test and 1 scaling sweep": what the page shows.
std::string report_summary(const ReportInput& input);

// Days since 1970-01-01 (and the fraction of the day) of a run's local date "YYYY-MM-DDTHH:MM:SS";
// none for any other text.
std::optional<double> date_in_days(const std::string& date);

}  // namespace pyrelite
