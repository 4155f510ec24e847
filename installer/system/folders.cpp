// Folders that the program writes into and must be sure of: its own private folder for the
// programs it runs, and the user's folders held while it writes there.
#include "system_operations.h"

#include <sddl.h>

#include <cstdio>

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

// The path a handle resolves to, as a plain drive or network path.
Text resolved_path(HANDLE handle) {
    char buffer[MAX_PATH * 2] = {};
    DWORD length = GetFinalPathNameByHandleA(handle, buffer, sizeof(buffer), FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= sizeof(buffer)) return Text();
    Text path(buffer, length);
    if (path.rfind("\\\\?\\UNC\\", 0) == 0) return "\\\\" + path.substr(8);
    if (path.rfind("\\\\?\\", 0) == 0) return path.substr(4);
    return path;
}

// The folder at `path`, opened for reading its entries: that is what makes the open stand
// against a rename or a removal (a handle without data access would not). Others may go on
// reading and writing in it.
UniqueHandle open_folder(const Text& path, DWORD flags) {
    if (path.empty()) return UniqueHandle();
    return UniqueHandle(CreateFileA(path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

}  // namespace

Text private_folder() {
    static SRWLOCK lock = SRWLOCK_INIT;
    static Text folder;
    AcquireSRWLockExclusive(&lock);
    if (folder.empty()) folder = make_private_folder();
    Text result = folder;
    ReleaseSRWLockExclusive(&lock);
    return result;
}

HeldFolder HeldFolder::open(const Text& path) {
    return held(open_folder(path, 0));
}

HeldFolder HeldFolder::make_own(const Text& path) {
    if (path.empty()) return HeldFolder();
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // Removing a folder link removes the link; a link to a file is not removed here, as
        // some systems delete what such a link leads to.
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || !RemoveDirectoryA(path.c_str())) return HeldFolder();
        attributes = INVALID_FILE_ATTRIBUTES;
    }
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        if (!create_directory(path) && GetLastError() != ERROR_ALREADY_EXISTS) return HeldFolder();
    } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return HeldFolder();
    }
    // Opened as it stands, not through a link: a link put at the name since the look above is
    // seen as one and refused.
    return held(open_folder(path, FILE_FLAG_OPEN_REPARSE_POINT));
}

HeldFolder HeldFolder::held(UniqueHandle handle) {
    HeldFolder folder;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
            FILE_ATTRIBUTE_DIRECTORY) {
        return folder;
    }
    Text resolved = resolved_path(handle.get());
    if (resolved.empty()) return folder;
    if (resolved.back() != '\\') resolved += '\\';
    folder.handle_ = std::move(handle);
    folder.path_ = std::move(resolved);
    return folder;
}

}  // namespace qz
