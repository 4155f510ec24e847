/*
 * Holds the shared installation folder and builds its default from the shell's program-files
 * setting.
 */
#include "install_directory.h"

#include <windows.h>
#include <shlobj.h>

namespace qz {

Text InstallDirectory;

Text machine_install_directory() {
    char folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathA(nullptr, CSIDL_PROGRAM_FILES, nullptr, SHGFP_TYPE_CURRENT, folder)) || !folder[0]) {
        return Text();
    }
    Text path(folder);
    // Keeps the join below to a single backslash.
    if (path.back() == '\\') path.pop_back();
    return path + "\\qZ Project";
}

}  // namespace qz
