// The folder of this process's own for what it writes and then runs, unpacks or hands to the
// device tool: the payload archive, the run-time redistributable, the device console tool and
// the driver package.
#pragma once

#include "gbk_text.h"
#include "win32_handles.h"

#include <initializer_list>

namespace qz {

// The private folder with a backslash at its end: made new at the first call after the start
// or after a removal, in the system's temporary folder (found through the Windows folder, not
// through the user's environment), with access for SYSTEM and the administrators only. No
// other user's process can put a file into it (a DLL beside a program run from it included),
// change what is there or re-point it; a folder of the user's cannot promise any of that.
// Empty when it could not be made (a later call tries again), and after close_private_folder.
Text private_folder();

// A file written into the private folder and held there as write_and_hold_file holds it (shared
// for reading only, checked to hold what was written): its path, and no handle when it could
// not be written.
struct PrivateFile {
    Text path;
    UniqueHandle held;
    explicit operator bool() const { return static_cast<bool>(held); }
};
// Writes the file `name` into the private folder (made first when there is none) and holds it.
// Nothing once the folder is closed. The folder is not removed while the file is written: a
// removal, or the close at the program's end, waits for it and then removes it with the rest.
PrivateFile write_private_file(const Text& name, std::initializer_list<ByteBlock> blocks);

// Removes the private folder with everything in it, when there is one; the next call of
// private_folder makes a new one. What cannot go now (a program started from it that still
// runs, a file still held) is left for Windows to delete at the next restart. True when
// everything went now.
bool remove_private_folder();
// remove_private_folder for the rest of the process: private_folder gives nothing from now on,
// so that a thread still running when the program ends cannot make a new one.
bool close_private_folder();

}  // namespace qz
