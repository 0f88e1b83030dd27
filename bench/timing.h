// Clocks and the statistics qv-bench reports.
#pragma once

#include <time.h>

#include <vector>

namespace qvbench {

// Reading of `clock` in seconds.
double Seconds(clockid_t clock);

double Median(std::vector<double> v);  // 0 when empty
double Minimum(const std::vector<double>& v);  // 0 when empty

}  // namespace qvbench
