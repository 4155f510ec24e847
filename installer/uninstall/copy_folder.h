// Copying a folder of the installation with everything in it into a folder of the user's.
#pragma once

#include "gbk_text.h"
#include "held_folder.h"

namespace qz {

// Copies `source_folder` with everything in it to the entry `name` of the held folder `parent`.
// When that folder exists, the source's contents go into it, replacing files of the same name
// and leaving other files there. Every folder is made as HeldFolder::make_own_folder makes it
// (a folder link at its name is removed as a link, or that folder is left out) and every file
// is copied as HeldFolder::copy_file copies (new, never through a link at its name, never onto
// the source itself), each relative to its held folder. Nothing is reported: a missing source
// or parent leaves everything as it was.
void copy_folder(const Text& source_folder, const HeldFolder& parent, const Text& name);

}  // namespace qz
