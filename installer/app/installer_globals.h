// The installer's global values, set on the window's thread and released by the exit routine,
// and the hold a worker thread keeps on them while it runs.
#pragma once

#include "global_text.h"

namespace qz {

class RegistryHelper;

// The installation folder, without a trailing backslash.
extern GlobalText InstallDirectory;
// The one registry helper object of the run.
extern RegistryHelper* RegistryHelperObject;

// A worker thread reads the globals and writes the window's units. The window's thread takes
// the hold right before it starts the worker; the worker gives it back as its last act. While
// a hold is taken, the exit routine leaves every global value to the end of the process.
void hold_globals_for_worker();
void release_globals_from_worker();
bool globals_held_by_worker();

}  // namespace qz
