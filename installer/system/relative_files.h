// Opening and creating an entry of a folder relative to the folder's open handle (the native
// NtCreateFile with the handle as root). Kernel32 only opens by path, and a path is looked up
// anew at every open: whatever re-points a folder on the way in between would take the open
// with it.
#pragma once

#include "gbk_text.h"
#include "win32_handles.h"

namespace qz {

// The native create dispositions and options used here (the toolchain's headers have them
// only in the driver kit's).
constexpr ULONG RelativeOpenExisting = 1;   // FILE_OPEN
constexpr ULONG RelativeCreateNew = 2;      // FILE_CREATE
constexpr ULONG RelativeOpenOrCreate = 3;   // FILE_OPEN_IF
constexpr ULONG RelativeFolder = 0x00000001;        // FILE_DIRECTORY_FILE
constexpr ULONG RelativeNotFolder = 0x00000040;     // FILE_NON_DIRECTORY_FILE
constexpr ULONG RelativeTheLinkItself = 0x00200000;  // FILE_OPEN_REPARSE_POINT

// Opens or creates the entry `name` (one name, no backslash) of the folder open at `folder`,
// synchronously. No handle when it failed; the Win32 error is then the last error.
UniqueHandle open_relative(HANDLE folder, const Text& name, ACCESS_MASK access, ULONG share, ULONG disposition,
                           ULONG options, DWORD attributes = FILE_ATTRIBUTE_NORMAL);

// Whether the entry `name` of the folder is a link (a reparse point), by the name's own
// attributes rather than by what an open leads to: Wine follows a link even when asked to open
// the link itself, and takes no folder handle as the root of an attributes query, so the name
// is looked up below the path the folder's handle resolves to now. Used only to refuse more:
// on Windows, what the open itself shows decides.
bool is_link_by_name(HANDLE folder, const Text& name);

// Removes the entry that `entry` was opened as (with DELETE access): a link goes as a link.
bool delete_opened(HANDLE entry);

// Volume and index of an open file or folder: which one it is, whatever name led to it.
struct FileIdentity {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && index_high == other.index_high && index_low == other.index_low;
    }
};
bool identify(HANDLE handle, FileIdentity& identity);
// The attributes of an open file or folder. (Unlike identify, this needs no look at the volume,
// which Wine cannot always tell for an entry made below a folder that was moved meanwhile.)
bool attributes_of(HANDLE handle, DWORD& attributes);

}  // namespace qz
