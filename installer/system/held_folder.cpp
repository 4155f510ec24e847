#include "held_folder.h"

#include "relative_files.h"

#include <vector>

namespace qz {

namespace {

// Reading its entries is what makes the open stand against a rename or a removal of the
// folder (a handle without data access would not); others may go on reading and writing in it.
// Reading its access list tells whose folder it is.
constexpr ACCESS_MASK HoldAccess = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | READ_CONTROL | SYNCHRONIZE;
constexpr ULONG HoldSharing = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr ULONG AnySharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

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

// A folder opened only to tell which one it is: whoever else has it open, for whatever, does
// not stand in the way.
UniqueHandle open_to_identify(const Text& path) {
    if (path.empty()) return UniqueHandle();
    return UniqueHandle(CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, AnySharing, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

UniqueHandle open_folder_by_path(const Text& path) {
    if (path.empty()) return UniqueHandle();
    return UniqueHandle(CreateFileA(path.c_str(), HoldAccess, HoldSharing, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool is_real_folder(DWORD attributes) {
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ==
           FILE_ATTRIBUTE_DIRECTORY;
}

// The folder above `path` (which has no backslash at its end) and the last name in it.
bool split_last_name(const Text& path, Text& parent, Text& name) {
    Text trimmed = path;
    while (!trimmed.empty() && trimmed.back() == '\\') trimmed.pop_back();
    const std::size_t slash = gbk_last_backslash(trimmed);
    if (slash == Text::npos || slash + 1 >= trimmed.size()) return false;
    parent = trimmed.substr(0, slash + 1);
    name = trimmed.substr(slash + 1);
    return true;
}

// Removes the entry `name` of the folder that `options` select: a link as a link, never what it
// leads to. A link that the open followed all the same (Wine does) is left as it stands.
bool remove_entry(HANDLE folder, const Text& name, ULONG options) {
    UniqueHandle entry = open_relative(folder, name, DELETE | FILE_READ_ATTRIBUTES, AnySharing, RelativeOpenExisting,
                                       options | RelativeTheLinkItself);
    DWORD attributes = 0;
    if (!entry || !attributes_of(entry.get(), attributes)) return false;
    if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) && is_link_by_name(folder, name)) {
        SetLastError(ERROR_CANT_ACCESS_FILE);
        return false;
    }
    return delete_opened(entry.get());
}

// Clears the file name `name` of the folder: whatever stands there goes, a link as a link,
// never what it leads to. A folder standing there is not removed, and the name stays taken.
bool clear_file_name(HANDLE folder, const Text& name) {
    return remove_entry(folder, name, RelativeNotFolder) || GetLastError() == ERROR_FILE_NOT_FOUND;
}

// The file `name` of the folder, created new in place of whatever stood there.
UniqueHandle create_new_file(HANDLE folder, const Text& name) {
    if (!clear_file_name(folder, name)) return UniqueHandle();
    // Created new, failing when the name was taken again since: nothing put there meanwhile
    // is ever written through.
    return open_relative(folder, name, GENERIC_WRITE, 0, RelativeCreateNew, RelativeNotFolder | RelativeTheLinkItself);
}

bool write_all(HANDLE file, ByteBlock block) {
    while (!block.empty()) {
        const DWORD wanted = block.size() > 0x100000 ? 0x100000 : static_cast<DWORD>(block.size());
        DWORD written = 0;
        if (!WriteFile(file, block.data(), wanted, &written, nullptr) || written != wanted) return false;
        block = block.subspan(wanted);
    }
    return true;
}

}  // namespace

HeldFolder HeldFolder::open(const Text& path) {
    return held(open_folder_by_path(path));
}

HeldFolder HeldFolder::make_own(const Text& path) {
    Text parent, name;
    if (!split_last_name(path, parent, name)) return HeldFolder();
    return open(parent).make_own_folder(name);
}

HeldFolder HeldFolder::make_own_folder(const Text& name) const {
    if (!handle_) return HeldFolder();
    // Whatever stands at the name, opened as it stands, not through a link.
    UniqueHandle entry =
        open_relative(handle_.get(), name, HoldAccess, HoldSharing, RelativeOpenExisting, RelativeTheLinkItself);
    if (entry) {
        DWORD attributes = 0;
        if (!attributes_of(entry.get(), attributes) || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return HeldFolder();
        // Looked at again once it is held: a link put at the name before the open was followed
        // by it under Wine, and shows only in the name's own attributes.
        if (is_real_folder(attributes) && !is_link_by_name(handle_.get(), name)) return held(std::move(entry));
        entry.reset();
        // A folder link: removing it removes the link (what it leads to stays), and the folder
        // is made in its place. Wine cannot remove one; then there is no folder.
        if (!remove_entry(handle_.get(), name, RelativeFolder)) return HeldFolder();
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return HeldFolder();
    }
    return held(open_relative(handle_.get(), name, HoldAccess, HoldSharing, RelativeCreateNew,
                              RelativeFolder | RelativeTheLinkItself, FILE_ATTRIBUTE_DIRECTORY));
}

bool HeldFolder::write_file(const Text& name, std::initializer_list<ByteBlock> blocks) const {
    if (!handle_) return false;
    UniqueHandle file = create_new_file(handle_.get(), name);
    if (!file) return false;
    for (ByteBlock block : blocks) {
        if (!write_all(file.get(), block)) return false;
    }
    return file.close();
}

bool HeldFolder::copy_file(const Text& name, const Text& source) const {
    if (!handle_) return false;
    UniqueHandle from(CreateFileA(source.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    FileIdentity source_identity, existing_identity;
    if (!from || !identify(from.get(), source_identity)) return false;
    UniqueHandle existing = open_relative(handle_.get(), name, FILE_READ_ATTRIBUTES, AnySharing, RelativeOpenExisting,
                                          RelativeTheLinkItself);
    if (existing && identify(existing.get(), existing_identity) && existing_identity == source_identity) {
        SetLastError(ERROR_ALREADY_EXISTS);
        return false;
    }
    existing.reset();

    UniqueHandle to = create_new_file(handle_.get(), name);
    if (!to) return false;
    std::vector<std::uint8_t> chunk(256 * 1024);
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(from.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &read, nullptr)) return false;
        if (read == 0) break;
        if (!write_all(to.get(), ByteBlock(chunk.data(), read))) return false;
    }
    FILETIME written{};
    if (GetFileTime(from.get(), nullptr, nullptr, &written)) SetFileTime(to.get(), nullptr, nullptr, &written);
    return to.close();
}

bool HeldFolder::lies_in(const Text& folder) const {
    FileIdentity outer, identity;
    if (!handle_ || !identify(open_to_identify(folder).get(), outer)) return false;
    if (identify(handle_.get(), identity) && identity == outer) return true;
    // Each folder above this one by the path its handle resolved to; on Windows none of them
    // can be renamed or replaced while this one is held.
    Text path = path_, parent, name;
    while (split_last_name(path, parent, name)) {
        if (identify(open_to_identify(parent).get(), identity) && identity == outer) return true;
        path = parent;
    }
    return false;
}

HeldFolder HeldFolder::held(UniqueHandle handle) {
    HeldFolder folder;
    DWORD attributes = 0;
    if (!handle || !attributes_of(handle.get(), attributes) || !is_real_folder(attributes)) return folder;
    // The path is for telling; an entry made relative to a folder that has been moved since may
    // have none that Windows (or Wine) can tell.
    Text resolved = resolved_path(handle.get());
    if (!resolved.empty() && resolved.back() != '\\') resolved += '\\';
    folder.handle_ = std::move(handle);
    folder.path_ = std::move(resolved);
    return folder;
}

}  // namespace qz
