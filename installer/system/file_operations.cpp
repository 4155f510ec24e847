#include "system_operations.h"
#include "held_folder.h"
#include "win32_handles.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace qz {

namespace {

// The folder may be one that other processes of the user write (temporary, desktop). Whatever
// stands at the name goes first and the file is created new, never opened through a link: a
// symbolic link or hard link placed at the name cannot send the write elsewhere. A name that
// cannot be cleared, or is taken again before the create, gives no file. This holds for the
// last name only: the folders above it are the caller's to trust or hold (HeldFolder).
bool clear_name(const Text& path) {
    return DeleteFileA(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

UniqueHandle create_new_in_place_of(const Text& path) {
    if (!clear_name(path)) return UniqueHandle();
    return UniqueHandle(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

}  // namespace

Text special_folder_path(SpecialFolder folder) {
    char buffer[MAX_PATH + 1] = {};
    bool resolved = false;
    switch (folder) {
    case SpecialFolder::Desktop:
        resolved = SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_DESKTOPDIRECTORY, FALSE);
        break;
    case SpecialFolder::Programs:
        resolved = SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_PROGRAMS, FALSE);
        break;
    case SpecialFolder::Temp: {
        DWORD length = GetTempPathA(MAX_PATH, buffer);
        resolved = length > 0 && length < MAX_PATH;
        break;
    }
    }
    if (!resolved) return Text();
    Text path(buffer);
    if (!path.empty() && path.back() != '\\') path += '\\';
    return path;
}

bool write_bytes_to_file(const Text& path, std::initializer_list<ByteBlock> blocks) {
    if (path.empty()) return false;
    UniqueHandle file = create_new_in_place_of(path);
    if (!file) return false;
    for (ByteBlock block : blocks) {
        if (block.empty()) continue;
        DWORD written = 0;
        if (!WriteFile(file.get(), block.data(), static_cast<DWORD>(block.size()), &written,
                       nullptr) ||
            written != block.size()) {
            return false;
        }
    }
    return file.close();
}

UniqueHandle hold_file_with_bytes(const Text& path, std::initializer_list<ByteBlock> blocks) {
    // Shared for reading only: while this handle is open nobody can write, rename or delete
    // the file, and nobody holds it open for writing either (the open would fail).
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    if (!file || !GetFileInformationByHandle(file.get(), &information) ||
        (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        return UniqueHandle();
    }
    std::uint64_t expected_size = 0;
    for (ByteBlock block : blocks) expected_size += block.size();
    if ((static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow) !=
        expected_size) {
        return UniqueHandle();
    }
    std::vector<std::uint8_t> chunk(64 * 1024);
    for (ByteBlock block : blocks) {
        while (!block.empty()) {
            DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(block.size(), chunk.size()));
            DWORD read = 0;
            if (!ReadFile(file.get(), chunk.data(), wanted, &read, nullptr) || read != wanted ||
                std::memcmp(chunk.data(), block.data(), wanted) != 0) {
                return UniqueHandle();
            }
            block = block.subspan(wanted);
        }
    }
    return file;
}

UniqueHandle write_and_hold_file(const Text& path, std::initializer_list<ByteBlock> blocks) {
    if (!write_bytes_to_file(path, blocks)) return UniqueHandle();
    return hold_file_with_bytes(path, blocks);
}

bool copy_file(const Text& source, const Text& destination) {
    const std::size_t slash = gbk_last_backslash(destination);
    if (slash == Text::npos) return false;
    return HeldFolder::open(destination.substr(0, slash + 1)).copy_file(destination.substr(slash + 1), source);
}

bool create_directory(const Text& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

}  // namespace qz
