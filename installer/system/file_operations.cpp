#include "system_operations.h"
#include "win32_handles.h"

#include <shlobj.h>

namespace qz {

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
    case SpecialFolder::AppData:
        resolved = SHGetSpecialFolderPathA(nullptr, buffer, CSIDL_APPDATA, FALSE);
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
    UniqueHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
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

bool copy_file(const Text& source, const Text& destination) {
    return CopyFileA(source.c_str(), destination.c_str(), FALSE) != FALSE;
}

bool create_directory(const Text& path) {
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

}  // namespace qz
