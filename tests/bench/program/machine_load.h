// The machine's load at the start of a comparison, printed beside its figures: the ratios of
// runs on a busy machine spread wider, and the table should say when that was the case.
//
// The program reads the load itself, from Linux's /proc/loadavg through drive Z: (the Linux
// root in every Wine prefix), right before each comparison starts: only the program knows
// when that is. The script could read the file only around the whole program, one figure for
// every row. The 1-minute load average is a damped mean over about the last minute, which
// Linux updates every five seconds: the figure tells how busy the machine was as the
// comparison began, not during all of it, and comparisons starting within the same five
// seconds show the same figure.
#pragma once

#include <optional>

namespace qzbench {

// The 1-minute load average; nothing when /proc/loadavg cannot be read (not Wine on Linux).
std::optional<double> one_minute_load();

}  // namespace qzbench
