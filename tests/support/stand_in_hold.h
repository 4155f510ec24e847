// Lets an end-to-end test hold a stand-in program that the program under test starts: when
// the environment (which the program under test passes on) names an event in QZ_HOLD_EVENT,
// the stand-in waits for it (at most ten minutes) before it does its work, so that a program
// that waited for the stand-in would visibly stall. Without the variable it does not wait.
#pragma once

#include "win32_handles.h"

#include <windows.h>

#include <cstdlib>

namespace qztest {

inline void wait_while_held() {
    const char* name = std::getenv("QZ_HOLD_EVENT");
    if (!name || !*name) return;
    qz::UniqueHandle released(OpenEventA(SYNCHRONIZE, FALSE, name));
    if (!released) return;
    WaitForSingleObject(released.get(), 600000);
}

}  // namespace qztest
