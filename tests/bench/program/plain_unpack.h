// The reference for the installer's unpacking: the plainest loop over the archive with the
// same library.
#pragma once

#include "gbk_text.h"

namespace qzbench {

// Opens the archive with minizip's own file functions; for each entry: a folder is created,
// a file is inflated whole into one buffer and written with CreateFileA and WriteFile, given
// the entry's time and normal attributes on the open handle as the installer's unpacking
// does, then closed. No progress, no streaming through a small buffer, no replacing of
// read-only files, no path checks. True when every entry was written.
bool plain_minizip_unpack(const qz::Text& archive, const qz::Text& folder);

}  // namespace qzbench
