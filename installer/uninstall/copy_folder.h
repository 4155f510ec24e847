// Copying a folder of the installation with everything in it into a folder of the user's.
#pragma once

#include "gbk_text.h"

namespace qz {

// Copies `source_folder` with everything in it to `destination_folder`. When the destination
// exists, the source's contents go into it, replacing files of the same name and leaving
// other files there. Every file is copied as copy_file copies (new, never through a link at
// its name), into folders held while they are written; a folder link at the destination's
// name, or at a subfolder's, is removed as a link, or that folder is left out. Nothing is
// reported: a missing source leaves the destination as it was.
void copy_folder(const Text& source_folder, const Text& destination_folder);

}  // namespace qz
