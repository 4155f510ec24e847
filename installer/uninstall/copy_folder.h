// Folder copy through the Windows scripting runtime's file-system object.
#pragma once

#include "gbk_text.h"

namespace qz {

// Copies `source_folder` with everything in it to `destination_folder`. When the destination
// exists, the source's contents go into it, replacing files of the same name and leaving
// other files there. Nothing is reported: a missing source or a missing automation object
// leaves the destination as it was.
void copy_folder(const Text& source_folder, const Text& destination_folder);

}  // namespace qz
