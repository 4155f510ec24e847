#include "folder_tree.h"

#include <windows.h>

#include <string>

namespace qzbench {

namespace {

// Each directory handle is closed by the guard below, on every path.
struct FindHandle {
    HANDLE handle;
    ~FindHandle() {
        if (handle != INVALID_HANDLE_VALUE) FindClose(handle);
    }
};

bool is_dot_entry(const wchar_t* name) {
    return (name[0] == L'.' && name[1] == 0) || (name[0] == L'.' && name[1] == L'.' && name[2] == 0);
}

int count_below(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    FindHandle find{FindFirstFileW((folder + L"\\*").c_str(), &entry)};
    if (find.handle == INVALID_HANDLE_VALUE) return -1;
    int count = 0;
    do {
        if (is_dot_entry(entry.cFileName)) continue;
        ++count;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            int inner = count_below(folder + L"\\" + entry.cFileName);
            if (inner < 0) return -1;
            count += inner;
        }
    } while (FindNextFileW(find.handle, &entry));
    return count;
}

bool remove_below(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    {
        FindHandle find{FindFirstFileW((folder + L"\\*").c_str(), &entry)};
        if (find.handle == INVALID_HANDLE_VALUE) return false;
        do {
            if (is_dot_entry(entry.cFileName)) continue;
            std::wstring path = folder + L"\\" + entry.cFileName;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                remove_below(path);
            } else {
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(find.handle, &entry));
    }
    return RemoveDirectoryW(folder.c_str()) != 0;
}

}  // namespace

int count_tree_entries(const qz::Text& folder) {
    return count_below(qz::ansi_to_wide(folder));
}

bool remove_tree(const qz::Text& folder) {
    std::wstring wide = qz::ansi_to_wide(folder);
    if (GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    remove_below(wide);
    return GetFileAttributesW(wide.c_str()) == INVALID_FILE_ATTRIBUTES;
}

}  // namespace qzbench
