// The installation folder, without a trailing backslash: "<program files>\qZ Project". The
// window's code sets it at start-up, before any installation can start, and its exit routine
// releases it; the uninstall entry and shortcuts here, and the install steps, read it.
// Defined in this library, the lowest one that reads it.
#pragma once

#include "gbk_text.h"

namespace qz {

extern Text InstallDirectory;

// The system's program-files folder (the 32-bit one on 64-bit Windows) followed by
// "\qZ Project", as the machine's own setting gives it: never the ProgramFiles variable, which
// a user's own environment can set for the elevated installer too. Empty when Windows cannot
// tell the folder.
Text machine_install_directory();

}  // namespace qz
