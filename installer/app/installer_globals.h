// The installer's global values that the window's code owns, set on the window's thread and
// released by the exit routine, and the hold a worker thread keeps on the globals while it
// runs. The registry helper object's global is `registry_object` (registry_object.h).
#pragma once

#include "gbk_text.h"

namespace qz {

// The installation folder, without a trailing backslash.
extern Text InstallDirectory;

// A worker thread reads the globals and writes the window's units. The window's thread takes
// the hold right before it starts the worker; the worker gives it back as its last act. While
// a hold is taken, the exit routine leaves every global value to the end of the process, and
// the process ends without running static destructors.
void hold_globals_for_worker();
void release_globals_from_worker();
bool globals_held_by_worker();

}  // namespace qz
