// What the stand-in programs of the end-to-end tests do for the test that started the program
// under test, told through the environment that the program under test passes on to them:
//   QZ_START_RECORD   a file: each stand-in appends one line when it starts,
//                     "<stand-in>|<creation time>|<show>|<command line>", the creation time
//                     as the process's own (FILETIME units, decimal), the show state as
//                     STARTUPINFO gave it (-1: none given);
//   QZ_HOLD_EVENT     the name of an event: a stand-in that may be held waits for it before
//                     it does its work (at most ten minutes), so that a program that waited
//                     for the stand-in would visibly stall.
// Without the variables the stand-ins do neither.
#pragma once

#include "append_line.h"

#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace qztest {

inline void record_start(const char* stand_in) {
    const char* file = std::getenv("QZ_START_RECORD");
    if (!file || !*file) return;
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    std::uint64_t time = (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    int show = (startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow : -1;
    append_line(file, std::string(stand_in) + "|" + std::to_string(time) + "|" + std::to_string(show) + "|" +
                          GetCommandLineA());
}

inline void wait_while_held() {
    const char* name = std::getenv("QZ_HOLD_EVENT");
    if (!name || !*name) return;
    HANDLE released = OpenEventA(SYNCHRONIZE, FALSE, name);
    if (!released) return;
    WaitForSingleObject(released, 600000);
    CloseHandle(released);
}

}  // namespace qztest
