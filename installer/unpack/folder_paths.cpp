#include "folder_paths.h"

#include <windows.h>

namespace qz {

namespace {

Text full_path(const Text& path) {
    DWORD needed = GetFullPathNameA(path.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return Text();
    Text full(needed, '\0');
    DWORD length = GetFullPathNameA(path.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return Text();
    full.resize(length);
    return full;
}

// True when a step of the path (between backslashes) is "..", or the path holds a colon.
bool names_parent_or_drive(const Text& relative) {
    std::size_t step_start = 0;
    for (std::size_t i = 0; i < relative.size(); i += gbk_char_length(relative, i)) {
        if (relative[i] == ':') return true;
        if (relative[i] == '\\') {
            if (relative.compare(step_start, i - step_start, "..") == 0) return true;
            step_start = i + 1;
        }
    }
    return relative.compare(step_start, Text::npos, "..") == 0;
}

}  // namespace

bool folder_exists(const Text& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool file_exists(const Text& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool create_folder_tree(const Text& path) {
    // Every folder above, from the top down; those that exist, the drive and the parts of a
    // network name simply fail here.
    for (std::size_t i = 0; i < path.size(); i += gbk_char_length(path, i)) {
        if (path[i] == '\\' && i > 0) CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
    }
    CreateDirectoryA(path.c_str(), nullptr);
    return folder_exists(path);
}

Text with_trailing_backslash(const Text& folder) {
    if (!folder.empty() && gbk_last_backslash(folder) == folder.size() - 1) return folder;
    return folder + "\\";
}

std::optional<Text> entry_target_path(const Text& folder, const Text& name) {
    Text relative = name;
    for (char& c : relative) {
        if (c == '/') c = '\\';  // never a trail byte of GBK
    }
    if (relative.empty() || relative[0] == '\\') return std::nullopt;
    if (names_parent_or_drive(relative)) return std::nullopt;
    Text target = folder + relative;
    // Windows drops trailing dots and blanks of path steps and more; what counts is where it
    // would really write.
    Text full_folder = full_path(folder);
    Text full_target = full_path(target);
    if (full_folder.empty() || full_target.size() <= full_folder.size() ||
        full_target.compare(0, full_folder.size(), full_folder) != 0) {
        return std::nullopt;
    }
    return target;
}

}  // namespace qz
