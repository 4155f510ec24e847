// The command lines that this test program itself hands CreateProcessA, as the code under test
// builds them: the window recorder's library (window_recorder.h), hooked to a window of the
// test's own, points this program's import of CreateProcessA at its noting wrapper. What a
// started program makes of its command line can hide a missing pair of quotes; the line
// itself cannot.
#pragma once

#include <string>
#include <vector>

namespace qztest {

class OwnProgramStarts {
public:
    // Starts the recording (once per process) and notes where this observer's part begins.
    OwnProgramStarts();
    // The hook is set and this program's import of CreateProcessA leads to the recorder.
    bool recording() const { return recording_; }
    // Every command line given to CreateProcessA since this observer was made, in order (each
    // cut at 511 bytes).
    std::vector<std::string> command_lines() const;

private:
    bool recording_ = false;
    std::size_t first_ = 0;
};

}  // namespace qztest
