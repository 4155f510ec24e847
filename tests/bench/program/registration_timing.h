// Timing of the registration steps, called as the installer's worker calls them.
#pragma once

#include "gbk_text.h"

#include <vector>

namespace qzbench {

struct StepTimes {
    const char* name;
    std::vector<double> milliseconds;  // one per repetition
};

struct RegistrationRuns {
    std::vector<double> total_milliseconds;  // the whole sequence, one per repetition
    std::vector<StepTimes> steps;            // in the order they run
};

// Runs the registration steps `repetitions` times for the installation folder
// `install_directory` (no trailing backslash), in the install sequence's order and with its
// arguments. The registry helper object is created for the run and destroyed after it.
RegistrationRuns time_registration_steps(const qz::Text& install_directory, int repetitions);

}  // namespace qzbench
