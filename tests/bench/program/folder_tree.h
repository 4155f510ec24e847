// The few folder operations the bench needs beyond the installer's own: counting and
// comparing what an unpacking left, and clearing a folder of an earlier run.
#pragma once

#include "gbk_text.h"

namespace qzbench {

// Files and folders below `folder` (not counting the folder itself); -1 when it cannot be read.
int count_tree_entries(const qz::Text& folder);

// Compares two trees by relative path, attributes, and each file's bytes and creation, access
// and write times (a folder's times are not compared). Prints each difference to stderr, at
// most a few; gives the number of differences, or -1 when either tree cannot be read.
int count_tree_differences(const qz::Text& first, const qz::Text& second);

// Removes the folder with everything in it; true when it is gone afterwards.
bool remove_tree(const qz::Text& folder);

}  // namespace qzbench
