// The few folder operations the bench needs beyond the installer's own: counting what an
// unpacking left, and clearing a folder of an earlier run.
#pragma once

#include "gbk_text.h"

namespace qzbench {

// Files and folders below `folder` (not counting the folder itself); -1 when it cannot be read.
int count_tree_entries(const qz::Text& folder);

// Removes the folder with everything in it; true when it is gone afterwards.
bool remove_tree(const qz::Text& folder);

}  // namespace qzbench
