// A seam for test programs built from the installer's own code: what the exit routine found
// and did. The installer itself installs no observer.
#pragma once

#include "gbk_text.h"

namespace qz::testing {

struct ProgramExitReport {
    Text install_directory;        // its value when the exit routine began
    bool install_directory_set = false;
    bool kept_for_worker = false;  // a worker held the globals: nothing was released
    bool install_directory_released = false;
    bool registry_object_released = false;
};

using ProgramExitObserver = void (*)(const ProgramExitReport& report);
void observe_program_exit(ProgramExitObserver observer);

// Runs after on_window_loaded, on the window's thread.
using WindowLoadedObserver = void (*)();
void observe_window_loaded(WindowLoadedObserver observer);

}  // namespace qz::testing
