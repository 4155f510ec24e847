// The folders of the user's that the installer writes into with administrator rights: the
// desktop, the start-menu programs folder and the temporary folder. Where they lie is the
// user's own setting (shell folders, the TEMP variable), which any process of the user may
// change; what the installer writes there must land only where the user could have written it.
#pragma once

#include "held_folder.h"

namespace qz {

// The folder at `path` held (links on the way followed, as open does), or nothing when it lies
// in a folder of the machine's, where the user's own processes may not write: the Windows
// folder, either program-files folder, the all-users data folder (which holds the all-users
// start menu) or `installation_folder` (when it exists); or when the user's own, unelevated
// token may not add files to it (Windows keeps that token linked to an elevated one).
HeldFolder open_user_folder(const Text& path, const Text& installation_folder);

}  // namespace qz
