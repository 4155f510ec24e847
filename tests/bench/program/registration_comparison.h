// The install sequence's registration steps, walked from its own table of steps, next to
// references that do the same work in the same process: the same registry writes for the
// steps that write values, one regsvr32 run for the ASIO registration.
#pragma once

#include "gbk_text.h"

#include <functional>
#include <vector>

namespace qzbench {

struct StepTimes {
    const char* caption;               // as the table gives it; null: the caption stays
    bool asio;                         // the ASIO registration
    std::vector<double> milliseconds;  // one per repetition
};

// The times of the registration runs leave out the time spent in the association step's
// shell notification (shell_notification_timer.h), on each side; that call is compared on
// its own.
struct RegistrationComparison {
    std::vector<double> ours_ms;        // every step but the ASIO registration
    std::vector<double> one_by_one_ms;  // their writes, one open-or-create, set, close each
    std::vector<double> grouped_ms;     // their writes, one create and one close per key
    std::vector<double> ours_notification_ms;       // the shell notification in ours_ms runs
    std::vector<double> reference_notification_ms;  // and in the one_by_one_ms runs
    std::vector<StepTimes> steps;       // ours, in table order; the ASIO step is timed apart
    std::size_t writes = 0;             // registry writes the steps make
    std::size_t keys = 0;               // keys they write to
    int mismatches = 0;                 // runs whose registry state differed from our steps'
    int table_faults = 0;               // no single ASIO step, or no notification timer
};

// Runs the steps of qz::registration_steps() but the ASIO registration, and both references,
// `repetitions` times, interleaved. qz::InstallDirectory and the registry helper object must
// be set. Before each run the keys they write are cleared; after each run the registry under
// them is compared with the state our steps left in the first repetition: any difference is
// printed to stderr and counted. `after_first_run_of_ours` runs right after our first run
// (for checks of that state). `left_out_write` (from 1; 0: none) is left out of the
// references' writes, to show that the comparison catches it.
RegistrationComparison compare_registration_steps(int repetitions,
                                                  const std::function<void()>& after_first_run_of_ours,
                                                  std::size_t left_out_write = 0);

struct AsioComparison {
    std::vector<double> ours_ms;       // the table's ASIO step
    std::vector<double> reference_ms;  // one cmd /c regsvr32 /S "<x86 library>"
    int mismatches = 0;                // runs whose library registration differed from ours
    int faults = 0;                    // a reference run that did not end in time
    std::size_t trace_values = 0;      // what our first registration left in the library's trace
};

AsioComparison compare_asio_registration(int repetitions);

}  // namespace qzbench
