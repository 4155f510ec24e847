// The installer's start until its window is up, next to a minimal window program of the
// same size started the same way in the same prefix.
#pragma once

#include "gbk_text.h"

#include <vector>

namespace qzbench {

struct WindowComparison {
    std::vector<double> ours_ms;       // qZ-Audio-driver.exe until its window qzTool is up
    std::vector<double> reference_ms;  // the minimal window program until its window is up
    int faults = 0;                    // a start whose window was not up, or that did not end
};

// A program's window is up when, from CreateProcess on, the program has gone idle waiting
// for input (WaitForInputIdle) and then has a visible top-level window of 709 by 419 pixels
// with the given title. Each started program is closed again (WM_CLOSE, then its end is
// awaited) before the next starts. Each program is started once untimed first: the first
// window program of a prefix also starts Wine's desktop process.
WindowComparison compare_start_to_window(const qz::Text& installer, const qz::Text& minimal_program,
                                         int repetitions);

}  // namespace qzbench
