// The hold a worker thread keeps on the installer's global values while it runs: the
// installation folder (install_directory.h), the registry helper object (registry_object.h)
// and the device tool's and driver INF's paths (driver_installation.h). The window's code sets
// them on the window's thread and its exit routine releases them.
#pragma once

#include "install_directory.h"

namespace qz {

// A worker thread reads the globals and writes the window's units. The window's thread takes
// the hold right before it starts the worker; the worker gives it back as its last act after
// a failure, and before it asks for the program's end after success. While
// a hold is taken, the exit routine leaves every global value to the end of the process, and
// the process ends without running static destructors.
void hold_globals_for_worker();
void release_globals_from_worker();
bool globals_held_by_worker();

}  // namespace qz
