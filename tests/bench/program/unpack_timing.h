// Timing of the installer's unpacking of an archive into fresh folders.
#pragma once

#include "gbk_text.h"

#include <vector>

namespace qzbench {

struct UnpackRuns {
    std::vector<double> milliseconds;  // one per repetition
    int last_result = 0;               // UnzipToFolder's result in the last repetition
    std::vector<int> last_events;      // the percentages the last repetition raised
    qz::Text last_folder;              // where the last repetition unpacked
};

// Unpacks `archive` `repetitions` times, each time into a fresh folder
// `work_folder`\unzip-<n>, timing only the UnzipToFolder call.
UnpackRuns time_unpacking(const qz::Text& archive, const qz::Text& work_folder, int repetitions);

}  // namespace qzbench
