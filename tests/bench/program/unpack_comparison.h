// The installer's unpacking next to the plain minizip loop over the same archive, each into
// fresh folders, interleaved in one process.
#pragma once

#include "gbk_text.h"

#include <vector>

namespace qzbench {

struct UnpackComparison {
    std::vector<double> ours_ms;    // UnzipToFolder, one per repetition
    std::vector<double> plain_ms;   // the plain loop, paired with ours_ms
    int last_result = 0;            // UnzipToFolder's result in the last repetition
    std::vector<int> last_events;   // the percentages its last repetition raised
    bool plain_whole = true;        // every plain run wrote every entry
    qz::Text last_ours_folder;      // where each side unpacked in the last repetition
    qz::Text last_plain_folder;
};

// Repetition n unpacks `archive` with UnzipToFolder into <work folder>\ours-<n> and with the
// plain loop into <work folder>\plain-<n>, alternating which goes first; only the two calls
// are timed.
UnpackComparison compare_unpacking(const qz::Text& archive, const qz::Text& work_folder,
                                   int repetitions);

}  // namespace qzbench
