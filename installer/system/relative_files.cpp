/*
 * Opens entries of a folder through native NtCreateFile, with the folder's handle as the root and
 * a single name, and reports the Win32 error on failure. The native functions are found in ntdll
 * at run time. A separate check looks for a link by the name's attributes under the folder's
 * resolved path. The remaining helpers delete an opened entry through its handle, and read its
 * identity and attributes.
 */
#include "relative_files.h"

#include <winternl.h>

namespace qz {

namespace {

using NtCreateFileFunction = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                              PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using StatusToErrorFunction = ULONG(NTAPI*)(NTSTATUS);

// ntdll is in every process before its first instruction; looked up by name, it adds nothing
// to the import table.
template <class Function>
Function ntdll_function(const char* name) {
    // Gives a null pointer when the export is missing; open_relative checks for that before any
    // call.
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), name)));
}

// Added to every open together with SYNCHRONIZE access, since the native call needs both for
// synchronous I/O on the handle.
constexpr ULONG SynchronousIo = 0x00000020;  // FILE_SYNCHRONOUS_IO_NONALERT

// The native name of one entry of a folder: one name, neither climbing nor descending.
bool entry_name(const Text& name, std::wstring& wide) {
    wide = ansi_to_wide(name);
    // UNICODE_STRING lengths are USHORT byte counts: 32767 characters make 65534 bytes and pass,
    // 32768 make 65536 and are refused.
    return !wide.empty() && wide != L"." && wide != L".." && wide.find_first_of(L"\\/") == std::wstring::npos &&
           wide.size() * sizeof(wchar_t) <= 0xFFFE;
}

}  // namespace

bool is_link_by_name(HANDLE folder, const Text& name) {
    std::wstring wide;
    if (!valid_handle(folder) || !entry_name(name, wide)) return false;
    // A result at least as long as the buffer is the size that would have been needed, so it
    // counts as failure.
    std::wstring path(32768, L'\0');
    const DWORD length = GetFinalPathNameByHandleW(folder, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= path.size()) return false;
    path.resize(length);
    // A volume root already ends in a backslash; any other folder gets one before the name.
    if (path.back() != L'\\') path += L'\\';
    const DWORD attributes = GetFileAttributesW((path + wide).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

UniqueHandle open_relative(HANDLE folder, const Text& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                           ULONG options, DWORD attributes) {
    // Looked up once per process, on the first call.
    static const auto create_file = ntdll_function<NtCreateFileFunction>("NtCreateFile");
    static const auto status_to_error = ntdll_function<StatusToErrorFunction>("RtlNtStatusToDosError");
    std::wstring wide;
    if (!create_file || !status_to_error || !valid_handle(folder) || !entry_name(name, wide)) {
        // Also set when ntdll lacks either function, not only for a bad name.
        SetLastError(ERROR_INVALID_NAME);
        return UniqueHandle();
    }
    UNICODE_STRING object_name{static_cast<USHORT>(wide.size() * sizeof(wchar_t)),
                               static_cast<USHORT>(wide.size() * sizeof(wchar_t)), wide.data()};
    OBJECT_ATTRIBUTES object{};
    InitializeObjectAttributes(&object, &object_name, OBJ_CASE_INSENSITIVE, folder, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    const NTSTATUS status = create_file(&handle, access | SYNCHRONIZE, &object, &io, nullptr, attributes, share,
                                        disposition, options | SynchronousIo, nullptr, 0);
    // Only negative statuses are errors; informational and warning statuses give the handle.
    if (status < 0) {
        SetLastError(status_to_error(status));
        return UniqueHandle();
    }
    return UniqueHandle(handle);
}

bool delete_opened(HANDLE entry) {
    // The entry goes when the last handle to it closes, not at this call.
    FILE_DISPOSITION_INFO disposition{TRUE};
    return SetFileInformationByHandle(entry, FileDispositionInfo, &disposition, sizeof(disposition)) != FALSE;
}

bool identify(HANDLE handle, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!valid_handle(handle) || !GetFileInformationByHandle(handle, &information)) return false;
    // The volume serial number together with the 64-bit file index tells one file from another,
    // whatever path reached it.
    identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
    return true;
}

bool attributes_of(HANDLE handle, DWORD& attributes) {
    FILE_BASIC_INFO information{};
    if (!valid_handle(handle) || !GetFileInformationByHandleEx(handle, FileBasicInfo, &information, sizeof(information))) {
        return false;
    }
    attributes = information.FileAttributes;
    return true;
}

}  // namespace qz
