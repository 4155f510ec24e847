// Our work and references for it, run interleaved in one process and paired by repetition:
// the median of the paired ratios is the figure, as each pair saw the same moment of a
// shared, busy machine.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qzbench {

// One run of a contender in repetition n (counted from 1): it does its own preparation and
// verification untimed and gives back the wall time of the work alone, in milliseconds.
using TimedRun = std::function<double(int n)>;

// Runs every contender once per repetition: in the given order in odd repetitions and in the
// reverse order in even ones, so that each goes first as often as it goes last. Gives one
// series of times per contender.
std::vector<std::vector<double>> run_interleaved(int repetitions,
                                                 std::span<const TimedRun> contenders);

// ours[i] / reference[i] for each pair.
std::vector<double> paired_ratios(const std::vector<double>& ours,
                                  const std::vector<double>& reference);

// Prints one comparison as "<name>.<figure> <value>" lines: the medians (ours_ms,
// reference_ms), the median of the paired ratios (ratio) and their spread, the 25th and 75th
// percentiles (ratio_p25, ratio_p75), the repetitions, the machine's load as the comparison
// started (load; "-" when it could not be read, machine_load.h), and every run.
void print_comparison(const char* name, const std::vector<double>& ours,
                      const std::vector<double>& reference,
                      std::optional<double> load_at_start);

}  // namespace qzbench
