// Making an installation visible to the user: the uninstall entry Windows lists, the mixer
// shortcuts on the desktop and in a start-menu folder, and the desktop copies of the basic
// effects folder and the effects-download link.
#pragma once

#include "gbk_text.h"

namespace qz {

// Writes the uninstall entry (the uninstaller's path goes into it in double quotes, the setup
// tool's as given; an empty path is written as an empty value), then the desktop shortcut,
// the desktop copy of the basic effects folder, the start-menu folder with its mixer
// shortcut, the desktop copy of the download link and the start-menu uninstaller shortcut.
// Every other path comes from `InstallDirectory` (install_directory.h) and the special
// folders. False when a value of the uninstall entry was refused: the entry's values written
// before it are deleted again (and the entry's key, when that leaves it empty), and nothing
// after it is written. After the entry each item stands by itself: one that cannot be written
// is missing and the rest still happen. Nothing is written through a link, and a folder link
// at the name of the desktop copy or of the start-menu folder is removed as a link, or that
// item is left out.
bool write_uninstall_entry_and_shortcuts(const Text& uninstaller_path, const Text& setup_tool_path);

}  // namespace qz
