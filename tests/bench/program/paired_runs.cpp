/*
 * Runs contenders interleaved by repetition and prints their comparison: run_interleaved fills one
 * time series per contender, paired_ratios divides two series position by position, and
 * print_comparison writes the medians, quartiles, load and every run of one pair of series to
 * stdout.
 */
#include "paired_runs.h"

#include "stopwatch.h"

#include <cstdio>
#include <string>

namespace qzbench {

namespace {

void print_series(const std::string& name, const std::vector<double>& values) {
    std::printf("%s", name.c_str());
    for (double value : values) std::printf(" %.3f", value);
    std::printf("\n");
}

}  // namespace

std::vector<std::vector<double>> run_interleaved(int repetitions,
                                                 std::span<const TimedRun> contenders) {
    std::vector<std::vector<double>> series(contenders.size());
    for (int n = 1; n <= repetitions; ++n) {
        for (std::size_t k = 0; k < contenders.size(); ++k) {
            // Odd repetitions walk forward and even ones backward: with three contenders, n = 1
            // runs 0, 1, 2 and n = 2 runs 2, 1, 0. Each series still gets exactly one time per
            // repetition, in repetition order.
            std::size_t i = n % 2 ? k : contenders.size() - 1 - k;
            series[i].push_back(contenders[i](n));
        }
    }
    return series;
}

std::vector<double> paired_ratios(const std::vector<double>& ours,
                                  const std::vector<double>& reference) {
    std::vector<double> ratios;
    // Pairs stop at the shorter series, and a reference time of zero or less gives a ratio of 0
    // instead of a division.
    for (std::size_t i = 0; i < ours.size() && i < reference.size(); ++i) {
        ratios.push_back(reference[i] > 0 ? ours[i] / reference[i] : 0);
    }
    return ratios;
}

void print_comparison(const char* name, const std::vector<double>& ours,
                      const std::vector<double>& reference,
                      std::optional<double> load_at_start) {
    std::vector<double> ratios = paired_ratios(ours, reference);
    std::string prefix(name);
    std::printf("%s.ours_ms %.3f\n%s.reference_ms %.3f\n%s.ratio %.3f\n%s.repetitions %zu\n",
                name, median(ours), name, median(reference), name, median(ratios), name,
                ratios.size());
    std::printf("%s.ratio_p25 %.3f\n%s.ratio_p75 %.3f\n", name, percentile(ratios, 0.25), name,
                percentile(ratios, 0.75));
    if (load_at_start) {
        std::printf("%s.load %.2f\n", name, *load_at_start);
    } else {
        std::printf("%s.load -\n", name);
    }
    print_series(prefix + ".ours_runs_ms", ours);
    print_series(prefix + ".reference_runs_ms", reference);
    print_series(prefix + ".ratios", ratios);
    // Flushed so that each comparison's lines are out before the next comparison starts running.
    std::fflush(stdout);
}

}  // namespace qzbench
