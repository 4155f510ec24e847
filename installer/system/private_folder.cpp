#include "private_folder.h"

#include "system_operations.h"
#include "win32_handles.h"

#include <sddl.h>

#include <cstdio>
#include <utility>

namespace qz {

namespace {

using LocalMemory = UniqueResource<HLOCAL, &LocalFree>;

// Full access for SYSTEM and the administrators, inherited by everything inside; nothing
// inherited from the folder above, where every user may add files and folders.
constexpr const char* PrivateFolderAccess = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";

Text system_temporary_folder() {
    char windows[MAX_PATH] = {};
    UINT length = GetSystemWindowsDirectoryA(windows, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return Text();
    Text folder(windows, length);
    if (folder.back() != '\\') folder += '\\';
    return folder + "Temp\\";
}

Text unique_name() {
    GUID id{};
    if (FAILED(CoCreateGuid(&id))) return Text();
    char text[64];
    std::snprintf(text, sizeof(text), "qZ-Audio-driver-%08lx%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                  id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

Text make_private_folder() {
    const Text parent = system_temporary_folder();
    LocalMemory descriptor;
    if (parent.empty() || !ConvertStringSecurityDescriptorToSecurityDescriptorA(
                              PrivateFolderAccess, SDDL_REVISION_1,
                              reinterpret_cast<PSECURITY_DESCRIPTOR*>(descriptor.put()), nullptr)) {
        return Text();
    }
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.get(), FALSE};
    // A name that exists may be anyone's: only a folder this call made, with its access set
    // as it was made, is the program's own.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const Text name = unique_name();
        if (name.empty()) return Text();
        const Text folder = parent + name;
        if (CreateDirectoryA(folder.c_str(), &attributes)) return folder + "\\";
        if (GetLastError() != ERROR_ALREADY_EXISTS) return Text();
    }
    return Text();
}

// Deletes what lies in `folder` (with a backslash at its end), and the folder itself; what
// cannot go now is listed for deletion at the next restart, a folder after what it holds.
// Nobody but the administrators can write in the private folder, so its paths hold no link
// of anyone else's.
bool remove_tree(const Text& folder) {
    bool removed = true;
    WIN32_FIND_DATAA entry{};
    if (FindHandle search(FindFirstFileA((folder + "*").c_str(), &entry)); search) {
        do {
            const Text name = entry.cFileName;
            if (name == "." || name == "..") continue;
            const Text path = folder + name;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                removed = remove_tree(path + "\\") && removed;
            } else if (!DeleteFileA(path.c_str())) {
                MoveFileExA(path.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
                removed = false;
            }
        } while (FindNextFileA(search.get(), &entry));
    }
    const Text bare = folder.substr(0, folder.size() - 1);
    if (!RemoveDirectoryA(bare.c_str())) {
        MoveFileExA(bare.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        removed = false;
    }
    return removed;
}

// The folder, and whether it may still be made, change only under this lock; files are written
// into it and it is removed only under it too, so that nothing lands in a folder being removed.
SRWLOCK folder_lock = SRWLOCK_INIT;
Text folder_made;
bool closed = false;

class FolderLock {
public:
    FolderLock() { AcquireSRWLockExclusive(&folder_lock); }
    ~FolderLock() { ReleaseSRWLockExclusive(&folder_lock); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
};

// Under the lock.
const Text& current_folder() {
    if (folder_made.empty() && !closed) folder_made = make_private_folder();
    return folder_made;
}

bool remove_folder_made(bool for_good) {
    const FolderLock lock;
    const Text folder = std::exchange(folder_made, Text());
    closed = closed || for_good;
    return folder.empty() || remove_tree(folder);
}

}  // namespace

Text private_folder() {
    const FolderLock lock;
    return current_folder();
}

PrivateFile write_private_file(const Text& name, std::initializer_list<ByteBlock> blocks) {
    const FolderLock lock;
    const Text& folder = current_folder();
    if (folder.empty()) return PrivateFile();
    PrivateFile file{folder + name, UniqueHandle()};
    file.held = write_and_hold_file(file.path, blocks);
    return file;
}

bool remove_private_folder() { return remove_folder_made(false); }

bool close_private_folder() { return remove_folder_made(true); }

}  // namespace qz
