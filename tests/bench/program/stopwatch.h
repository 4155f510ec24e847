// Wall time inside the process, from the performance counter, and the median and other
// percentiles of a series.
#pragma once

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace qzbench {

class Stopwatch {
public:
    Stopwatch() { QueryPerformanceCounter(&start_); }
    double elapsed_ms() const {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) /
               static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

// The value below which the given fraction of the series lies, interpolated linearly between
// the two nearest values of the sorted series (position fraction * (n - 1)); 0 for no values.
// The fraction 0.5 gives the median: the middle value, or the mean of the two middle ones.
inline double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    double position = fraction * static_cast<double>(values.size() - 1);
    std::size_t below = static_cast<std::size_t>(position);
    if (below + 1 >= values.size()) return values.back();
    double weight = position - static_cast<double>(below);
    return values[below] + weight * (values[below + 1] - values[below]);
}

inline double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

}  // namespace qzbench
