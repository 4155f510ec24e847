#include "user_folder.h"

#include "relative_files.h"
#include "system_operations.h"

#include <aclapi.h>
#include <shlobj.h>

#include <optional>
#include <vector>

namespace qz {

namespace {

using LocalMemory = UniqueResource<HLOCAL, &LocalFree>;

// The 64-bit program-files folder, which the shell does not tell a 32-bit program: the
// machine's own setting in the 64-bit view of its software keys.
Text native_program_files() {
    RegKey key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS) {
        return Text();
    }
    char path[MAX_PATH] = {};
    DWORD size = sizeof(path) - 1, type = 0;
    if (RegQueryValueExA(key.get(), "ProgramFilesDir", nullptr, &type, reinterpret_cast<BYTE*>(path), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ) {
        return Text();
    }
    return Text(path);
}

// The machine's folders, as the machine's own settings give them (never the user's
// environment or shell folders).
std::vector<Text> machine_folders(const Text& installation_folder) {
    std::vector<Text> folders;
    char path[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryA(path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) folders.emplace_back(path, length);
    for (int folder : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_COMMON_APPDATA}) {
        if (SUCCEEDED(SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) folders.emplace_back(path);
    }
    if (is_64bit_windows()) folders.push_back(native_program_files());
    folders.push_back(installation_folder);
    return folders;
}

bool lies_in_a_machine_folder(const HeldFolder& folder, const Text& installation_folder) {
    for (const Text& path : machine_folders(installation_folder)) {
        if (folder.lies_in(path)) return true;
    }
    return false;
}

// The user's own token, when this process runs elevated beside it (Windows' split token of an
// administrator): nothing when the process has no rights beyond the user's; an empty handle
// when it has, but the user's token cannot be had.
std::optional<UniqueHandle> unelevated_token() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return UniqueHandle();
    const UniqueHandle own(token);
    TOKEN_ELEVATION_TYPE type{};
    DWORD size = 0;
    if (!GetTokenInformation(own.get(), TokenElevationType, &type, sizeof(type), &size)) return UniqueHandle();
    if (type != TokenElevationTypeFull) return std::nullopt;
    TOKEN_LINKED_TOKEN linked{};
    if (!GetTokenInformation(own.get(), TokenLinkedToken, &linked, sizeof(linked), &size)) return UniqueHandle();
    return UniqueHandle(linked.LinkedToken);
}

// Whether the user, without the rights this process was given, may add files and folders to
// the folder: only then is writing there no more than the user could have done.
bool user_may_add_files(const HeldFolder& folder) {
    const std::optional<UniqueHandle> user = unelevated_token();
    if (!user) return true;
    if (!*user) return false;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetSecurityInfo(folder.handle(), SE_FILE_OBJECT,
                        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                        nullptr, nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    LocalMemory owned_descriptor(descriptor);
    GENERIC_MAPPING mapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE, FILE_ALL_ACCESS};
    PRIVILEGE_SET privileges{};
    DWORD privileges_size = sizeof(privileges), granted = 0;
    BOOL allowed = FALSE;
    return AccessCheck(descriptor, user->get(), FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY, &mapping, &privileges,
                       &privileges_size, &granted, &allowed) &&
           allowed;
}

}  // namespace

HeldFolder open_user_folder(const Text& path, const Text& installation_folder) {
    HeldFolder folder = HeldFolder::open(path);
    if (!folder || lies_in_a_machine_folder(folder, installation_folder) || !user_may_add_files(folder)) {
        return HeldFolder();
    }
    return folder;
}

}  // namespace qz
