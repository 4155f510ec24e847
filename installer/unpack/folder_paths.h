// Folder and entry paths of the unpacking.
#pragma once

#include "gbk_text.h"

#include <optional>

namespace qz {

bool folder_exists(const Text& path);
bool file_exists(const Text& path);

// Creates `path` with every missing folder above it; true when the folder exists afterwards.
bool create_folder_tree(const Text& path);

// `folder` with a backslash at its end (GBK-aware: a trail byte 0x5C is no backslash).
Text with_trailing_backslash(const Text& folder);

// Where the entry `name` ("/" separators) goes inside `folder` (which ends with a
// backslash): the folder followed by the name with every "/" made "\". Nothing when the name
// would lead anywhere else: empty, absolute, with a drive or other colon, with a ".." step,
// or (as Windows resolves the path) outside the folder for any other reason.
std::optional<Text> entry_target_path(const Text& folder, const Text& name);

}  // namespace qz
