#pragma once

#include <algorithm>
#include <vector>

/// The middle of the measurements; 0 for none.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// The value 99 of 100 measurements stay below: unlike the maximum, not the
/// one the system took the processor away from.
inline double Percentile99(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() * 99 / 100];
}
