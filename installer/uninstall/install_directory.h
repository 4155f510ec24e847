// The installation folder, without a trailing backslash: "<ProgramFiles>\qZ Project". The
// window's code sets it at start-up, before any installation can start, and its exit routine
// releases it; the uninstall entry and shortcuts here, and the install steps, read it.
// Defined in this library, the lowest one that reads it.
#pragma once

#include "gbk_text.h"

namespace qz {

extern Text InstallDirectory;

}  // namespace qz
