// A test program's own note of how it ended, for scripts/wine-run.
//
// Wine's status does not tell how a program ended: a program that crashed, or that ended the
// process in the middle of its tests, may end with 0 there, and once a program has ended,
// Wine's server kills its Linux process if that has not gone within about a second, which a
// busy machine running 32-bit code under emulation can miss: the shell then sees a kill where
// the program passed. So the program writes its code to a file named by QZ_EXIT_CODE_FILE as
// the last thing main does, and the wrapper passes a run only with that note; a kill after the
// note is the end it tells, a kill before it stays a failure.
#pragma once

#include <string>

namespace qztest {

class ExitCodeNote {
public:
    // Takes the file's name out of the environment, so that the programs this one starts
    // (the installer and its tools) neither see nor write it. Made first thing in main.
    ExitCodeNote();

    // Writes the code down when a file was named, and returns it.
    int ended_with(int code) const;

private:
    std::wstring file_;
};

}  // namespace qztest
